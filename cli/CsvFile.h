#pragma once

#include <QString>
#include <QStringList>

// A CSV file written one whole row at a time: each row goes out in one write and is on disk
// before the next exchange. A row that cannot be written whole (a full disk) is taken back, so
// that the file only ever holds whole rows. Failures raise Exception.
class CsvFile {
public:
    // "-": the standard output; otherwise a new file takes the name (OpenForWriting's rules).
    explicit CsvFile(const QString &path);
    ~CsvFile();
    CsvFile(const CsvFile &) = delete;
    CsvFile &operator=(const CsvFile &) = delete;
    // The first field must need no quotes: it is written bare.
    void Row(const QStringList &fields);

private:
    QString path_;
    int fd_ = -1;
    bool own_ = false;
    long long size_ = 0;
};
