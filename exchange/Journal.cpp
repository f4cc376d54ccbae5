#include "Journal.h"

#include "Exception.h"
#include "OutputFile.h"
#include "Printable.h"

#include <QDateTime>
#include <utility>

Journal *TrafficJournal = nullptr;

namespace {

constexpr qint64 BurstGapMs = 30;

// A C string literal, as the simulator writes one: C escapes for line ends, quotes and
// backslashes, \xHH for the rest.
QByteArray CQuoted(const QByteArray &text) {
    return '"' + Printable(text) + '"';
}

} // namespace

Journal::Journal(const QString &path, const QString &program) {
    try {
        // Lines go out as soon as they are whole; the disk takes them in its own time.
        file_ = std::make_unique<OutputFile>(path, WriteMode::Append, false);
    } catch (const Exception &error) {
        throw Exception(QStringLiteral("Journal %1").arg(error.Message()));
    }
    clock_.start();
    Note(QStringLiteral("%1, journal ouvert le %2")
             .arg(program, QDateTime::currentDateTime().toString(Qt::ISODateWithMs)));
    Check(); // a journal that cannot take its first line is not opened
}

Journal::~Journal() {
    try {
        Flush();
    } catch (const Exception &) {
        // Nothing is left to report to; what was written stays.
    }
}

void Journal::Sent(const QByteArray &characters) {
    Add(Way::Sent, characters);
}

void Journal::Received(const QByteArray &characters) {
    Add(Way::Received, characters);
}

void Journal::Note(const QString &text) {
    Flush();
    WriteLine("# " + text.toUtf8());
}

void Journal::Add(Way way, const QByteArray &characters) {
    if (characters.isEmpty())
        return;
    const qint64 now = clock_.elapsed();
    if (way != way_ || now - last_ >= BurstGapMs) {
        Flush();
        way_ = way;
        first_ = now;
    }
    last_ = now;
    burst_ += characters;
}

void Journal::Flush() {
    if (way_ == Way::None)
        return;
    const QByteArray label = way_ == Way::Sent ? "PC -> carte" : "carte -> PC";
    const QByteArray stamp = QByteArray::number(first_).rightJustified(8, ' ');
    const QByteArray line = "[" + stamp + " ms] " + label + " : " + CQuoted(burst_);
    way_ = Way::None;
    burst_.clear();
    WriteLine(line);
}

void Journal::WriteLine(const QByteArray &line) {
    try {
        file_->Append(line + '\n');
    } catch (const Exception &error) {
        // The file keeps whole lines only; the failure waits for the end of the exchange.
        if (failure_.isEmpty())
            failure_ = QStringLiteral("Journal %1").arg(error.Message());
    }
}

void Journal::Check() {
    if (!failure_.isEmpty())
        throw Exception(std::exchange(failure_, QString()));
}

void JournalSent(const QByteArray &characters) {
    if (TrafficJournal)
        TrafficJournal->Sent(characters);
}

void JournalReceived(const QByteArray &characters) {
    if (TrafficJournal)
        TrafficJournal->Received(characters);
}

void JournalFlush() {
    if (TrafficJournal)
        TrafficJournal->Flush();
}

void JournalCheck() {
    if (TrafficJournal)
        TrafficJournal->Check();
}
