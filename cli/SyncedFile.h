#pragma once

#include "SafeFile.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A file written in whole pieces: each piece goes out in one write and is on disk before
// Append returns. A piece that cannot be written whole (a full disk) is taken back, so that the
// file only ever holds whole pieces. "-" is the standard output, written as it is. Failures
// raise Exception. Each system has its own, with its own calls.
class SyncedFile {
public:
    // Opens `path` as OpenForWriting does: Append keeps what the file holds, Replace starts
    // anew. On Windows only a disk file is written to.
    SyncedFile(const QString &path, WriteMode mode);
    ~SyncedFile();
    SyncedFile(const SyncedFile &) = delete;
    SyncedFile &operator=(const SyncedFile &) = delete;

    long long Size() const { return size_; } // what the file holds; 0 for the standard output
    // Up to `count` bytes of the file from `offset`: fewer where it ends or cannot be read.
    QByteArray Read(long long offset, qsizetype count) const;
    void Append(const QByteArray &bytes);

private:
    QString path_;
    qintptr handle_ = -1; // a file descriptor, or a Windows HANDLE
    bool own_ = false;
    long long size_ = 0;
};
