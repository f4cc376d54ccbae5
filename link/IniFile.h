#pragma once

#include "IniDocument.h"

#include <QString>

// An INI file on disk. Each write stands on its own: the file is read, the one value set, and
// the result written to a new file beside the old one, flushed to disk and renamed over it.
// A reader therefore sees the old file or the new one, never a partial one, and a value is in
// the file as soon as its write returns. Failures raise Exception; the file is then as it was
// and no temporary file is left behind.
class TIniFile {
public:
    explicit TIniFile(QString path) : path_(std::move(path)) {}

    // A missing file reads as an empty one; a file that exists but cannot be read raises.
    IniDocument Read() const;
    // Refuses a file without write permission, even for a user whom the system would let
    // through: a read-only file stays as it is.
    void WriteString(const QByteArray &section, const QByteArray &key, const QByteArray &value);

private:
    void Replace(const QByteArray &bytes) const;
    QString path_;
};
