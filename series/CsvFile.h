#pragma once

#include "OutputFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A CSV file written one whole row at a time, each row on disk before the next exchange (a
// OutputFile): the file only ever holds whole rows. A file that already has rows is never
// truncated unless asked. Failures raise Exception.
class CsvFile {
public:
    enum class Existing {
        Refuse,  // a file that is not empty is an error
        Append,  // rows go after those there, under the same header
        Replace, // the file starts over
    };

    // Opens `path` ("-": the standard output) so that it starts with one of `headers`, the first
    // line as written (with the byte-order mark of its form, if any): a new file with the first,
    // a file appended to with any (an older form of the same rows). `formChoice` is where the
    // program lets the user choose the form, for the message that refuses a file of another.
    CsvFile(const QString &path, const QList<QByteArray> &headers, Existing existing,
            const QString &formChoice);
    void Row(const QByteArray &line);
    qsizetype Header() const { return header_; } // which of the headers the file has

private:
    void CheckHeader(const QList<QByteArray> &headers, const QString &formChoice);
    bool EndsOutsideQuotes() const;
    [[noreturn]] void Fail(const QString &why) const;

    QString path_;
    OutputFile file_;
    qsizetype header_ = 0;
};
