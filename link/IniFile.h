#pragma once

#include "IniDocument.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

// An INI file on disk. A write sets all its values at once: the file is read, the values set,
// and the result written to a new file beside the old one, flushed to disk and renamed over it
// in one step. A reader therefore sees the old file or the new one, never a partial one, nor
// one with some of the values. A symbolic link at the path is followed: the file it leads to
// is replaced, in its own folder, and the link stays. Failures raise Exception; the file is
// then as it was and no temporary file is left behind.
class TIniFile {
public:
    using Entries = QList<std::pair<QByteArray, QByteArray>>;

    explicit TIniFile(QString path) : path_(std::move(path)) {}

    // A missing file reads as an empty one; a file that exists but cannot be read raises.
    IniDocument Read() const;
    // Sets each key of `entries` in `section`, in order. Refuses a file without write
    // permission, even for a user whom the system would let through: a read-only file stays
    // as it is.
    void WriteStrings(const QByteArray &section, const Entries &entries);

private:
    void Replace(const QByteArray &bytes) const;
    QString path_;
};
