#pragma once

#include "FileDoor.h"
#include "IniDocument.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

// An INI file on disk, which may sit in a folder that other accounts can write, read and
// replaced whole through the door (FileDoor.h): a write sets all its values at once, and a
// reader sees the old file or the new one, never a partial one, nor one with some of the values.
// Failures raise Exception; the file is then as it was and no temporary file is left behind.
class TIniFile {
public:
    using Entries = QList<std::pair<QByteArray, QByteArray>>;

    // Far more than a settings file holds; a larger file is refused rather than read.
    static constexpr qint64 MaxBytes = 1 << 20;

    explicit TIniFile(QString path) : path_(std::move(path)) {}

    // A missing file reads as an empty one; a file that exists but cannot be read raises.
    IniDocument Read() const { return ReadExisting().value_or(IniDocument()); }
    // The same, but nothing when no file stands at the path.
    std::optional<IniDocument> ReadExisting() const;
    // The same, with who could have written it (FileDoor::Writers).
    std::optional<IniDocument> ReadExisting(FileDoor::Writers &writers) const;
    // Sets each key of `entries` in `section`, in order. In a folder that its group may write
    // the folder's rights alone decide who may replace the file, and every save leaves the same
    // file: the saver's, the folder's group, 0664 less what the saver's umask takes from others,
    // no special bits. Elsewhere a file without write permission is refused, even for a user
    // whom the system would let through, and the new file keeps the old one's permissions less
    // the special bits. A save refuses to write more than MaxBytes, which no load would read.
    void WriteStrings(const QByteArray &section, const Entries &entries);

private:
    // Reads the file, lets `edit` change the document and replaces the file with the result.
    void Update(const std::function<void(IniDocument &)> &edit);
    QString path_;
};
