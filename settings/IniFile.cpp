// Linux: the file read and replaced through the system's own calls, in a folder that other
// accounts may share.

#include "IniFile.h"

#include "Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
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

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0)
            close(fd_);
    }
    UniqueFd(UniqueFd &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

// Where the file is: its folder, open, so that every later step acts in that very folder
// whatever happens to the names that led to it, and its name there.
struct Place {
    UniqueFd folder; // not open when the folder does not exist
    QByteArray name;
    bool exists = false;
    struct stat entry {}; // what stands at the name, not followed
};

bool Examine(Place &place) {
    place.exists =
        fstatat(place.folder.Get(), place.name.constData(), &place.entry, AT_SYMLINK_NOFOLLOW) == 0;
    return place.exists || errno == ENOENT;
}

// A link may be followed when its owner is the account running the program, or the owner of the
// folder, who could replace it anyway.
bool Trusted(const Place &link) {
    struct stat folder {};
    return fstat(link.folder.Get(), &folder) == 0 &&
           (link.entry.st_uid == geteuid() || link.entry.st_uid == folder.st_uid);
}

// The file that `path` leads to once the links that may be trusted are followed.
Place Locate(const QString &path) {
    QByteArray current = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    // As many links as the system itself follows in one path.
    for (int hop = 0;; ++hop) {
        if (hop == 40)
            Fail(QStringLiteral("Too many symbolic links at"), path, ELOOP);
        const qsizetype slash = current.lastIndexOf('/');
        const QByteArray folder = slash == 0 ? QByteArray("/") : current.left(slash);
        Place place;
        place.name = current.mid(slash + 1);
        place.folder =
            UniqueFd(open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC));
        if (!place.folder) {
            if (errno == ENOENT || errno == ENOTDIR)
                return place;
            Fail(QStringLiteral("Cannot open the folder of"), path, errno);
        }
        if (!Examine(place))
            Fail(QStringLiteral("Cannot examine"), path, errno);
        if (!place.exists || !S_ISLNK(place.entry.st_mode))
            return place;
        if (!Trusted(place))
            Fail(QStringLiteral("A symbolic link of another account stands at"), path, EPERM);
        char target[PATH_MAX];
        const ssize_t n =
            readlinkat(place.folder.Get(), place.name.constData(), target, sizeof target);
        if (n < 0)
            Fail(QStringLiteral("Cannot read the link at"), path, errno);
        if (n == static_cast<ssize_t>(sizeof target))
            Fail(QStringLiteral("Link target too long at"), path, ENAMETOOLONG);
        const QByteArray next(target, n);
        current = next.startsWith('/') ? next : folder + '/' + next;
    }
}

// The bytes of the regular file at `place`; opening never waits, whatever stands there.
QByteArray Contents(const Place &place, const QString &path) {
    if (!S_ISREG(place.entry.st_mode))
        Fail(QStringLiteral("Not a regular file:"), path, EINVAL);
    const UniqueFd fd(openat(place.folder.Get(), place.name.constData(),
                             O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
        if (errno == ENOENT)
            return {};
        Fail(QStringLiteral("Cannot open"), path, errno);
    }
    struct stat info {};
    if (fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        Fail(QStringLiteral("Not a regular file:"), path, EINVAL);
    QByteArray bytes;
    char buffer[65536];
    // One byte past the limit tells a file that grew beyond it while it was read.
    while (bytes.size() <= TIniFile::MaxBytes) {
        const ssize_t n = read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail(QStringLiteral("Cannot read"), path, errno);
        if (n == 0)
            return bytes;
        bytes.append(buffer, n);
    }
    Fail(QStringLiteral("Too large for a settings file:"), path, EFBIG);
}

// A file created in the target's folder, removed again unless it is renamed. Where the file
// system allows it, the file has no name while it is written and gets one only just before the
// rename, so that a process killed while saving leaves no stray file behind.
class SiblingFile {
public:
    explicit SiblingFile(const Place &place) : folder_(place.folder.Get()), target_(place.name) {
        fd_ = openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            name_ = FreshName();
            fd_ = openat(folder_, name_.constData(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST)
                break;
        }
        if (fd_ < 0)
            name_.clear();
    }
    ~SiblingFile() {
        if (fd_ >= 0)
            close(fd_);
        if (!name_.isEmpty() && !renamed_)
            unlinkat(folder_, name_.constData(), 0);
    }
    SiblingFile(const SiblingFile &) = delete;
    SiblingFile &operator=(const SiblingFile &) = delete;

    int Fd() const { return fd_; }
    // Names the file if it has no name yet and closes it, reporting a failed flush of its last
    // data.
    bool Close() {
        if (name_.isEmpty() && !Name())
            return false;
        const int fd = std::exchange(fd_, -1);
        return close(fd) == 0;
    }
    bool RenameToTarget() {
        renamed_ = renameat(folder_, name_.constData(), folder_, target_.constData()) == 0;
        return renamed_;
    }

private:
    QByteArray FreshName() const {
        return "." + target_ + "." +
               QByteArray::number(QRandomGenerator::global()->generate(), 16)
                   .rightJustified(8, '0');
    }
    bool Name() {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = FreshName();
            if (linkat(AT_FDCWD, self.constData(), folder_, name.constData(), AT_SYMLINK_FOLLOW) ==
                0) {
                name_ = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    int folder_;
    QByteArray target_;
    QByteArray name_; // empty while the file has no name
    int fd_ = -1;
    bool renamed_ = false;
};

// Savers of this file take turns on its folder. One that holds the turn knows that no other
// saver is between naming its new file and the rename, so that any such file is a leftover of
// a killed save. The wait is bounded: whoever else holds the folder cannot stop a save.
class FolderTurn {
public:
    explicit FolderTurn(int folder) : folder_(folder) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!(held_ = flock(folder_, LOCK_EX | LOCK_NB) == 0) && errno == EWOULDBLOCK &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~FolderTurn() {
        if (held_)
            flock(folder_, LOCK_UN);
    }
    FolderTurn(const FolderTurn &) = delete;
    FolderTurn &operator=(const FolderTurn &) = delete;
    bool Held() const { return held_; }

private:
    int folder_;
    bool held_ = false;
};

// Removes what killed saves left beside the file: only files and links named as a saver names
// its new file, never a folder or anything else that an account may have put there.
void RemoveStrays(const Place &place) {
    const QRegularExpression stray(
        QStringLiteral("^\\.%1\\.[0-9a-f]{8}$")
            .arg(QRegularExpression::escape(QFile::decodeName(place.name))));
    DIR *folder = fdopendir(fcntl(place.folder.Get(), F_DUPFD_CLOEXEC, 0));
    if (!folder)
        return;
    QList<QByteArray> names;
    while (const dirent *entry = readdir(folder))
        if (stray.match(QFile::decodeName(entry->d_name)).hasMatch())
            names.append(entry->d_name);
    closedir(folder);
    for (const QByteArray &name : names) {
        struct stat info {};
        if (fstatat(place.folder.Get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
            unlinkat(place.folder.Get(), name.constData(), 0);
    }
}

void Replace(Place &place, const QByteArray &bytes, const QString &path) {
    struct stat folder {};
    if (fstat(place.folder.Get(), &folder) != 0)
        Fail(QStringLiteral("Cannot examine the folder of"), path, errno);
    const bool shared = (folder.st_mode & S_IWGRP) != 0;
    if (place.exists && !shared &&
        ((place.entry.st_mode & 0222) == 0 ||
         faccessat(place.folder.Get(), place.name.constData(), W_OK, AT_EACCESS) != 0))
        Fail(QStringLiteral("Read-only file"), path, EACCES);

    SiblingFile sibling(place);
    if (sibling.Fd() < 0)
        Fail(QStringLiteral("Cannot create a file beside"), path, errno);
    struct stat fresh {};
    fstat(sibling.Fd(), &fresh);
    mode_t mode = fresh.st_mode & 07777;
    if (place.exists) {
        // The new file takes the place of the old one: it keeps its owner and permissions.
        [[maybe_unused]] const int owned =
            fchown(sibling.Fd(), place.entry.st_uid, place.entry.st_gid);
        mode = place.entry.st_mode & 07777;
    }
    // Whoever may replace the file in a shared folder may also write it.
    if (shared)
        mode |= S_IRGRP | S_IWGRP;
    fchmod(sibling.Fd(), mode);
    if (!WriteAll(sibling.Fd(), bytes) || fsync(sibling.Fd()) != 0 || !sibling.Close())
        Fail(QStringLiteral("Cannot write beside"), path, errno);
    if (!sibling.RenameToTarget())
        Fail(QStringLiteral("Cannot replace"), path, errno);
    // The new file is in place whatever this says; it only hurries the rename to the disk.
    fsync(place.folder.Get());
}

} // namespace

std::optional<IniDocument> TIniFile::ReadExisting() const {
    const Place place = Locate(path_);
    if (!place.exists)
        return std::nullopt;
    return IniDocument::Parse(Contents(place, path_));
}

void TIniFile::Update(const std::function<void(IniDocument &)> &edit) {
    Place place = Locate(path_);
    if (!place.folder)
        Fail(QStringLiteral("No folder for"), path_, ENOENT);
    const FolderTurn turn(place.folder.Get());
    // The file may have changed while this save waited for its turn: look again, and follow no
    // link that appeared meanwhile.
    if (!Examine(place))
        Fail(QStringLiteral("Cannot examine"), path_, errno);
    if (place.exists && S_ISLNK(place.entry.st_mode))
        Fail(QStringLiteral("A symbolic link appeared at"), path_, EPERM);
    if (turn.Held())
        RemoveStrays(place);
    IniDocument document =
        place.exists ? IniDocument::Parse(Contents(place, path_)) : IniDocument();
    edit(document);
    Replace(place, document.Serialize(), path_);
}
