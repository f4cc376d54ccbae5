#pragma once

#include "DiskSync.h"
#include "FileDoor.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

// A file written in whole pieces, opened through the door (FileDoor.h): each piece goes out in
// one write before Append returns, and to the disk right after, off the writer's thread
// (DiskSync.h), unless asked otherwise. A piece that cannot be written whole (a full disk, a
// file-size limit, a closed pipe, a stop signal while a pipe waits for its reader) is taken back
// where the file allows it, so that it only ever holds whole pieces.
// Other programs may append to the same file: each piece is written, and taken back, under a
// lock on the file, after whatever the file holds then, and a take-back never cuts what was there
// when the piece began.
// "-" is the standard output, written as it is. Failures raise Exception, in the system's words.
// Each system has its own, with its own calls.
class OutputFile {
public:
    // The longest wait for the lock that other writers of the file hold while they append a
    // piece: far longer than any of them holds it, short enough for a window that never waits.
    static constexpr int LockWaitMs = 500;

    // Opens `path` as FileDoor::OpenForWriting does: Append keeps what the file holds, Replace
    // starts anew with a new file. On Windows only a disk file is written to. `synced`: each
    // piece is sent to the disk after Append, and all of them before the file is closed.
    OutputFile(const QString &path, WriteMode mode, bool synced = true);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    long long Size() const { return size_; } // what the file holds; 0 for the standard output
    // Up to `count` bytes of the file from `offset`: fewer where it ends or cannot be read.
    QByteArray Read(long long offset, qsizetype count) const;
    void Append(const QByteArray &bytes);

private:
    QString path_;
    qintptr handle_ = -1; // a file descriptor, or a Windows HANDLE
    bool own_ = false;
    long long size_ = 0;
    std::unique_ptr<DiskSync> sync_; // a file of its own, when synced
};
