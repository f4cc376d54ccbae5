#pragma once

#include "OutputFile.h"

#include <QByteArray>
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

    // Opens `path` ("-": the standard output) so that it starts with `header`, the first line
    // as written (with the byte-order mark of its form, if any).
    CsvFile(const QString &path, const QByteArray &header, Existing existing);
    void Row(const QByteArray &line);

private:
    void CheckHeader(const QByteArray &header);
    [[noreturn]] void Fail(const QString &why) const;

    QString path_;
    OutputFile file_;
};
