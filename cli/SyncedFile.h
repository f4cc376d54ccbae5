#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A file written in whole pieces: each piece goes out in one write and is on disk before
// Append returns. A piece that cannot be written whole (a full disk) is taken back, so that the
// file only ever holds whole pieces. "-" is the standard output, written as it is. Failures
// raise Exception. Each system has its own, with its own calls.
class SyncedFile {
public:
    explicit SyncedFile(const QString &path); // truncates a file
    ~SyncedFile();
    SyncedFile(const SyncedFile &) = delete;
    SyncedFile &operator=(const SyncedFile &) = delete;
    void Append(const QByteArray &bytes);

private:
    QString path_;
    qintptr handle_ = -1; // a file descriptor, or a Windows HANDLE
    bool own_ = false;
    long long size_ = 0;
};
