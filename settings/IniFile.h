#pragma once

#include "IniDocument.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

// An INI file on disk, which may sit in a folder that other accounts can write. A write sets all
// its values at once: the file is read, the values set, and the result written to a new file
// beside the old one, flushed to disk and renamed over it in one step. A reader therefore sees
// the old file or the new one, never a partial one, nor one with some of the values.
//
// A symbolic link at the path is followed only when it belongs to the account running the
// program or to the owner of the folder that holds it, the rule the kernel applies in shared
// sticky folders: another member's link could otherwise turn a save against any file. The file
// it leads to is replaced, in its own folder, and the link stays. Only a regular file of at most
// MaxBytes is read, opened without blocking; folders are never created. Failures raise
// Exception; the file is then as it was and no temporary file is left behind.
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
    // Sets each key of `entries` in `section`, in order. In a folder that its group may write
    // the new file is group-writable, and the folder's rights alone decide who may replace the
    // file. Elsewhere a file without write permission is refused, even for a user whom the
    // system would let through: a read-only file stays as it is.
    void WriteStrings(const QByteArray &section, const Entries &entries);

private:
    // Reads the file, lets `edit` change the document and replaces the file with the result;
    // each system has its own.
    void Update(const std::function<void(IniDocument &)> &edit);
    QString path_;
};
