#include "SyncedFile.h"

#include "Exception.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const QString &path, int error) {
    throw Exception(
        QStringLiteral("%1 : %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

} // namespace

SyncedFile::SyncedFile(const QString &path) : path_(path) {
    if (path == QLatin1String("-")) {
        handle_ = STDOUT_FILENO;
        return;
    }
    handle_ =
        open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (handle_ < 0)
        Fail(path, errno);
    own_ = true;
}

SyncedFile::~SyncedFile() {
    if (own_)
        close(static_cast<int>(handle_));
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
