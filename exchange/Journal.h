#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <memory>

class OutputFile;

// The journal of the line: every burst of characters each way, one line each, stamped with the
// milliseconds since the journal was opened, in the board simulator's format, so that the two
// can be read side by side:
//     [    1042 ms] PC -> carte : "02"
// Characters going the same way less than 30 ms apart make one burst. The file is appended
// to; each line reaches it whole as soon as its burst is over. A line that cannot be written
// (a full disk) is taken back and never stops an exchange under way: the failure is kept until
// Check(), which the transaction calls once the exchange is over on the wire.
class Journal {
public:
    // Opens `path` for appending through the door (OutputFile) and writes a note with the
    // date; raises Exception on failure.
    Journal(const QString &path, const QString &program);
    ~Journal();
    Journal(const Journal &) = delete;
    Journal &operator=(const Journal &) = delete;

    void Sent(const QByteArray &characters);
    void Received(const QByteArray &characters);
    void Note(const QString &text); // a line of its own: "# " and the text
    void Flush();                   // writes the burst under way
    void Check();                   // raises the first failure since the last Check, if any

private:
    enum class Way { None, Sent, Received };
    void Add(Way way, const QByteArray &characters);
    void WriteLine(const QByteArray &line);

    std::unique_ptr<OutputFile> file_;
    QString failure_;
    QElapsedTimer clock_;
    Way way_ = Way::None;
    qint64 first_ = 0;
    qint64 last_ = 0;
    QByteArray burst_;
};

// The journal in use, or null; owned by whoever opened it.
extern Journal *TrafficJournal;

void JournalSent(const QByteArray &characters);
void JournalReceived(const QByteArray &characters);
void JournalFlush();
void JournalCheck();
