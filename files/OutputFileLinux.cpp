// Linux: the file through its descriptor. A write to a pipe or a terminal waits in poll(), a
// bounded wait at a time, and goes out in pieces the pipe takes without waiting, so that the
// door's stop check is heard however long the reader keeps the program waiting.

#include "OutputFile.h"

#include "Exception.h"
#include "SystemError.h"

#include <cerrno>
#include <climits>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const QString &path, int error) {
    throw Exception(QStringLiteral("%1 : %2").arg(path, SystemErrorText(error)));
}

constexpr int WaitMs = 200;

// Waits until `fd` takes a write, or the door is told to stop: the signal, or 0.
int WaitWritable(int fd) {
    pollfd wanted{fd, POLLOUT, 0};
    for (;;) {
        if (const int signal = FileDoor::Stopped())
            return signal;
        const int ready = poll(&wanted, 1, WaitMs);
        if (ready > 0 || (ready < 0 && errno != EINTR))
            return 0; // the write itself tells what is wrong
    }
}

} // namespace

OutputFile::OutputFile(const QString &path, WriteMode mode, bool synced)
    : path_(path), synced_(synced) {
    if (path == QLatin1String("-")) {
        handle_ = STDOUT_FILENO;
        return;
    }
    handle_ = FileDoor::OpenForWriting(path, mode);
    own_ = true;
    struct stat status {};
    if (fstat(static_cast<int>(handle_), &status) != 0) {
        const int error = errno;
        close(static_cast<int>(handle_));
        Fail(path, error);
    }
    size_ = status.st_size;
}

OutputFile::~OutputFile() {
    if (own_)
        close(static_cast<int>(handle_));
}

QByteArray OutputFile::Read(long long offset, qsizetype count) const {
    QByteArray bytes(count, '\0');
    const ssize_t n =
        own_ ? pread(static_cast<int>(handle_), bytes.data(), static_cast<size_t>(count), offset)
             : -1;
    bytes.resize(n < 0 ? 0 : n);
    return bytes;
}

void OutputFile::Append(const QByteArray &bytes) {
    const int fd = static_cast<int>(handle_);
    struct stat status {};
    // A regular file takes any write at once; anything else may keep the program waiting.
    const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    qsizetype done = 0;
    while (done < bytes.size()) {
        int error = 0;
        if (!regular && (error = WaitWritable(fd)) != 0) {
            if (own_ && ftruncate(fd, size_) == 0)
                lseek(fd, size_, SEEK_SET);
            throw Exception(
                QStringLiteral("%1 : écriture interrompue par le signal %2").arg(path_).arg(error));
        }
        const size_t piece = static_cast<size_t>(bytes.size() - done);
        const ssize_t n = write(fd, bytes.constData() + done,
                                regular ? piece : std::min<size_t>(piece, PIPE_BUF));
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            if (own_ && regular && ftruncate(fd, size_) == 0)
                lseek(fd, size_, SEEK_SET);
            Fail(path_, error);
        }
        done += n;
    }
    size_ += bytes.size();
    if (own_ && synced_)
        fdatasync(fd);
}
