// Linux: the file through its descriptor. A write to a pipe or a terminal waits in poll(), a
// bounded wait at a time, and goes out in pieces the pipe takes without waiting, so that the
// door's stop check is heard however long the reader keeps the program waiting.

#include "OutputFile.h"

#include "Exception.h"
#include "Legible.h"
#include "SystemError.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const QString &path, int error) {
    throw Exception(QStringLiteral("%1 : %2").arg(Shown(path), SystemErrorText(error)));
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

// Holds, for one piece, the write lock of the open file on the whole file (an OFD lock, which
// belongs to this open file and not to the process): writers of one file that lock it take
// turns, so that each piece begins where the last one ended, whoever wrote it. The wait is
// bounded (OutputFile::LockWaitMs). A file system without locks leaves the piece unlocked.
class PieceLock {
public:
    PieceLock(int fd, const QString &path) : fd_(fd) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(OutputFile::LockWaitMs);
        struct flock lock = Whole(F_WRLCK);
        while (fcntl(fd_, F_OFD_SETLK, &lock) != 0) {
            const int error = errno;
            if (error != EAGAIN && error != EACCES && error != EINTR)
                return;
            if (std::chrono::steady_clock::now() >= deadline)
                throw Exception(QStringLiteral("%1 : un autre programme le garde verrouillé : %2")
                                    .arg(Shown(path), SystemErrorText(error)));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        held_ = true;
    }
    ~PieceLock() {
        struct flock unlock = Whole(F_UNLCK);
        if (held_)
            fcntl(fd_, F_OFD_SETLK, &unlock);
    }
    PieceLock(const PieceLock &) = delete;
    PieceLock &operator=(const PieceLock &) = delete;

private:
    static struct flock Whole(short type) {
        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET; // from the start, to whatever the file grows to
        return lock;
    }
    int fd_;
    bool held_ = false;
};

// Appends `bytes` to the regular file whole, or takes back what went in. The piece begins at the
// file's end as it is once the lock is held: a take-back cuts back to there and never below,
// so that what other writers appended before it stays. Returns where the file ends after it.
long long AppendToFile(int fd, const QByteArray &bytes, const QString &path) {
    const PieceLock lock(fd, path);
    const off_t start = lseek(fd, 0, SEEK_END);
    if (start < 0)
        Fail(path, errno);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n =
            write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            if (ftruncate(fd, start) == 0)
                lseek(fd, start, SEEK_SET);
            Fail(path, error);
        }
        done += n;
    }
    return start + bytes.size();
}

// Writes `bytes` to a pipe, a terminal or a file the program was given open, waiting as long as
// it takes unless the door is told to stop.
void Send(int fd, const QByteArray &bytes, const QString &path) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        if (const int signal = WaitWritable(fd)) {
            throw Exception(QStringLiteral("%1 : écriture interrompue par le signal %2")
                                .arg(Shown(path))
                                .arg(signal));
        }
        const ssize_t n =
            write(fd, bytes.constData() + done,
                  std::min<size_t>(static_cast<size_t>(bytes.size() - done), PIPE_BUF));
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            Fail(path, n < 0 ? errno : ENOSPC);
        done += n;
    }
}

} // namespace

OutputFile::OutputFile(const QString &path, WriteMode mode, bool synced) : path_(path) {
    own_ = path != QLatin1String("-");
    handle_ = own_ ? FileDoor::OpenForWriting(path, mode) : STDOUT_FILENO;
    struct stat status {};
    const int error = fstat(static_cast<int>(handle_), &status) != 0 ? errno : 0;
    const bool refused = !error && FileDoor::OnlyRegularFiles() && !S_ISREG(status.st_mode);
    if ((error || refused) && own_)
        close(static_cast<int>(handle_));
    if (refused)
        throw Exception(FileDoor::NotRegularFile(path));
    if (error && own_)
        Fail(path, error);
    size_ = own_ ? status.st_size : 0;
    if (own_ && synced) {
        const int fd = static_cast<int>(handle_);
        sync_ = std::make_unique<DiskSync>([fd] { fdatasync(fd); });
    }
}

OutputFile::~OutputFile() {
    sync_.reset();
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
    if (own_ && fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        size_ = AppendToFile(fd, bytes, path_);
    } else {
        Send(fd, bytes, path_);
        size_ += bytes.size();
    }
    if (sync_)
        sync_->Request();
}
