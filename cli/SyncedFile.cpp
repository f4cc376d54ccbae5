/*
 * Appends pieces to a file, syncing after each, and cuts the file back when one fails. size_, the
 * length after the last whole piece, marks where to cut. The standard output is never cut, synced
 * or closed.
 */
#include "SyncedFile.h"

#include "Exception.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const QString &path, int error) {
    throw Exception(
        QStringLiteral("%1 : %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

} // namespace

SyncedFile::SyncedFile(const QString &path, WriteMode mode) : path_(path) {
    if (path == QLatin1String("-")) {
        handle_ = STDOUT_FILENO;
        return;
    }
    handle_ = OpenForWriting(path, mode);
    own_ = true;
    struct stat status {};
    if (fstat(static_cast<int>(handle_), &status) != 0) {
        // Saved first, as close() may change errno; closed here because no destructor runs for a
        // constructor that throws.
        const int error = errno;
        close(static_cast<int>(handle_));
        Fail(path, error);
    }
    size_ = status.st_size;
}

SyncedFile::~SyncedFile() {
    if (own_)
        close(static_cast<int>(handle_));
}

QByteArray SyncedFile::Read(long long offset, qsizetype count) const {
    QByteArray bytes(count, '\0');
    const ssize_t n =
        own_ ? pread(static_cast<int>(handle_), bytes.data(), static_cast<size_t>(count), offset)
             : -1;
    bytes.resize(n < 0 ? 0 : n);
    return bytes;
}

void SyncedFile::Append(const QByteArray &bytes) {
    const int fd = static_cast<int>(handle_);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            // With size_ at 100 and 25 bytes of 40 written, the file is cut from 125 back to 100;
            // ftruncate leaves the offset where it was, hence the lseek.
            if (own_ && ftruncate(fd, size_) == 0)
                lseek(fd, size_, SEEK_SET);
            Fail(path_, error);
        }
        done += n;
    }
    size_ += bytes.size();
    if (own_)
        fdatasync(fd);
}
