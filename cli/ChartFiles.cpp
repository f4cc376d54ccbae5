// Linux: the chart's files through the system's own calls.

#include "Chart.h"

#include "Exception.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const QString &path, const QString &why) {
    throw Exception(QStringLiteral("%1 : %2").arg(path, why));
}

QString ErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QByteArray Chart::ReadCsv(const QString &path, qint64 maxBytes) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe, and
    // O_NOCTTY keeps a terminal from becoming the process's own.
    const int fd =
        open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        Fail(path, ErrorText(errno));
    struct stat status {};
    QByteArray bytes;
    // Asked of the open descriptor, not of the path, so the file checked is the one read.
    const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (regular && status.st_size <= maxBytes) {
        bytes.resize(status.st_size);
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0 && !(n < 0 && errno == EINTR))
                break;
            done += std::max<ssize_t>(n, 0);
        }
        // If the file has shrunk since fstat, read returns 0 early and the unfilled tail is cut
        // off.
        bytes.truncate(done);
    }
    close(fd);
    if (!regular)
        Fail(path, QStringLiteral("ce n'est pas un fichier ordinaire"));
    if (status.st_size > maxBytes)
        Fail(path, QStringLiteral("fichier de plus de %1 Mo").arg(maxBytes >> 20));
    return bytes;
}

void Chart::Save(const QString &path, const QByteArray &svg) {
    const QFileInfo target(path);
    // In the target's own directory, because rename cannot move a file across file systems.
    QByteArray temporary =
        QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName()) +
        ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        Fail(path, ErrorText(errno));
    qsizetype done = 0;
    int error = 0;
    while (done < svg.size() && error == 0) {
        const ssize_t n = write(fd, svg.constData() + done, svg.size() - done);
        if (n > 0)
            done += n;
        else if (!(n < 0 && errno == EINTR))
            error = n < 0 ? errno : ENOSPC;
    }
    // mkostemp creates the file for its owner alone, hence fchmod. The data is synced before the
    // rename, so the new name does not come to stand for unwritten content.
    if (error == 0 && (fchmod(fd, 0644) != 0 || fdatasync(fd) != 0))
        error = errno;
    close(fd);
    if (error == 0 && rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        error = errno;
    if (error != 0) {
        unlink(temporary.constData());
        Fail(path, ErrorText(error));
    }
}
