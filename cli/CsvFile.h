#pragma once

#include "SyncedFile.h"

#include <QString>
#include <QStringList>

// A CSV file written one whole row at a time, each row on disk before the next exchange; the
// file only ever holds whole rows. Failures raise Exception.
class CsvFile {
public:
    // "-": the standard output; a file is truncated.
    explicit CsvFile(const QString &path) : file_(path) {}
    // The first field must need no quotes: it is written bare.
    void Row(const QStringList &fields);

private:
    SyncedFile file_;
};
