#pragma once

#include <QByteArray>
#include <QString>

// A CSV file written one whole row at a time: each row goes out in one write and is on disk
// before the next exchange. A row that cannot be written whole (a full disk) is taken back, so
// that the file only ever holds whole rows. A file that already has rows is never truncated
// unless asked. Failures raise Exception.
class CsvFile {
public:
    enum class Existing {
        Refuse,  // a file that is not empty is an error
        Append,  // rows go after those there, under the same header
        Replace, // the file starts over
    };

    // Opens `path` ("-": the standard output) so that it starts with `header`, the first line
    // as written (with the byte-order mark of its form, if any). The file is opened as
    // OpenForWriting opens it: a file replaced is a new one, the old one is never emptied.
    CsvFile(const QString &path, const QByteArray &header, Existing existing);
    ~CsvFile();
    CsvFile(const CsvFile &) = delete;
    CsvFile &operator=(const CsvFile &) = delete;
    void Row(const QByteArray &line);

private:
    void Prepare(const QByteArray &header, Existing existing);
    void CheckHeader(const QByteArray &header);
    [[noreturn]] void Fail(const QString &why) const;

    QString path_;
    int fd_ = -1;
    bool own_ = false;
    long long size_ = 0;
};
