// Linux: the file read and replaced through the system's own calls.

#include "IniFile.h"

#include "Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const QString &what, const QString &path, int error) {
    throw Exception(
        QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(strerror(error))));
}

bool WriteAll(int fd, const QByteArray &bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.constData() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// A file created beside the target, removed again unless it is renamed. Where the file system
// allows it, the file has no name while it is written and gets one only just before the rename,
// so that a process killed while saving leaves no stray file behind.
class SiblingFile {
public:
    explicit SiblingFile(const QString &target) : target_(QFileInfo(target)) {
        fd_ = open(QFile::encodeName(target_.absolutePath()).constData(),
                   O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            return;
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            path_ = FreshName();
            fd_ = open(path_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST)
                break;
        }
        if (fd_ < 0)
            Fail(QStringLiteral("Cannot create a file beside"), target, errno);
    }
    ~SiblingFile() {
        if (fd_ >= 0)
            close(fd_);
        if (!path_.isEmpty() && !renamed_)
            unlink(path_.constData());
    }
    SiblingFile(const SiblingFile &) = delete;
    SiblingFile &operator=(const SiblingFile &) = delete;

    int Fd() const { return fd_; }
    // Names the file if it has no name yet and closes it, reporting a failed flush of its last
    // data.
    bool Close() {
        if (path_.isEmpty() && !Name())
            return false;
        const int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }
    bool RenameTo(const QByteArray &target) {
        renamed_ = rename(path_.constData(), target.constData()) == 0;
        return renamed_;
    }

private:
    QByteArray FreshName() const {
        return QFile::encodeName(target_.absolutePath() + QStringLiteral("/.") +
                                 target_.fileName() +
                                 QStringLiteral(".%1").arg(QRandomGenerator::global()->generate(),
                                                           8, 16, QLatin1Char('0')));
    }
    bool Name() {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = FreshName();
            if (linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) ==
                0) {
                path_ = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    QFileInfo target_;
    QByteArray path_; // empty while the file has no name
    int fd_ = -1;
    bool renamed_ = false;
};

// A save killed between naming its new file and the rename leaves that file behind; the next
// save removes it.
void RemoveStrays(const QFileInfo &target) {
    static const QRegularExpression stray(
        QStringLiteral("^\\.%1\\.[0-9a-f]{8}$").arg(QRegularExpression::escape(target.fileName())));
    QDir folder = target.absoluteDir();
    const QStringList names =
        folder.entryList({QStringLiteral(".") + target.fileName() + QStringLiteral(".*")},
                         QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        if (stray.match(name).hasMatch())
            folder.remove(name);
}

// The file that `path` leads to once symbolic links are followed, also when that file does not
// exist yet: the file that a link names is the one to replace, so that the link stays. Its
// folder is created if missing and named by its real path, so that the new file is made in the
// same folder as the one it replaces.
QString FileToReplace(const QString &path) {
    QByteArray current = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    // As many links as the system itself follows in one path.
    for (int hop = 0;; ++hop) {
        if (hop == 40)
            Fail(QStringLiteral("Too many symbolic links at"), path, ELOOP);
        char target[PATH_MAX];
        const ssize_t n = readlink(current.constData(), target, sizeof target);
        if (n < 0)
            break; // no link, or nothing there yet
        if (n == static_cast<ssize_t>(sizeof target))
            Fail(QStringLiteral("Link target too long at"), path, ENAMETOOLONG);
        const QByteArray next(target, n);
        current = next.startsWith('/') ? next : current.left(current.lastIndexOf('/') + 1) + next;
    }
    const qsizetype slash = current.lastIndexOf('/');
    const QByteArray folder = current.left(slash + 1);
    if (!QDir().mkpath(QFile::decodeName(folder)))
        Fail(QStringLiteral("Cannot create the folder of"), path, errno);
    char real[PATH_MAX];
    if (!realpath(folder.constData(), real))
        Fail(QStringLiteral("Cannot find the folder of"), path, errno);
    return QDir(QFile::decodeName(real)).filePath(QFile::decodeName(current.mid(slash + 1)));
}

void SyncFolder(const QString &folder) {
    const int fd = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // The new file is in place whatever this says; it only hurries the rename to the disk.
    fsync(fd);
    close(fd);
}

} // namespace

IniDocument TIniFile::Read() const {
    const QByteArray native = QFile::encodeName(path_);
    const int fd = open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        Fail(QStringLiteral("Cannot open"), path_, errno);
    }
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            close(fd);
            Fail(QStringLiteral("Cannot read"), path_, error);
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    close(fd);
    return IniDocument::Parse(bytes);
}

void TIniFile::Replace(const QByteArray &bytes) const {
    const QFileInfo info(FileToReplace(path_));
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    struct stat old {};
    const bool exists = stat(target.constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        Fail(QStringLiteral("Not a regular file:"), path_, EISDIR);
    if (exists && ((old.st_mode & 0222) == 0 ||
                   faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0))
        Fail(QStringLiteral("Read-only file"), path_, EACCES);

    RemoveStrays(info);
    SiblingFile sibling(info.absoluteFilePath());
    if (exists) {
        // The new file takes the place of the old one: it keeps its owner and permissions.
        [[maybe_unused]] const int owned = fchown(sibling.Fd(), old.st_uid, old.st_gid);
        fchmod(sibling.Fd(), old.st_mode & 07777);
    }
    if (!WriteAll(sibling.Fd(), bytes) || fsync(sibling.Fd()) != 0 || !sibling.Close())
        Fail(QStringLiteral("Cannot write beside"), path_, errno);
    if (!sibling.RenameTo(target))
        Fail(QStringLiteral("Cannot replace"), path_, errno);
    SyncFolder(info.absolutePath());
}
