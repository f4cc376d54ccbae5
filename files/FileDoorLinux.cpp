// Linux: the door through the system's own calls, in folders that other accounts may share.

#include "FileDoor.h"

#include "Exception.h"
#include "FileDoorSystem.h"
#include "JudgedNode.h"
#include "Legible.h"
#include "SystemError.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <pwd.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <thread>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const QString &what, const QString &path, int error) {
    throw Exception(QStringLiteral("%1 : %2 : %3").arg(Shown(path), what, SystemErrorText(error)));
}

// Temporary files of saves: a fixed short name, whatever the target's, so that a target whose
// name is as long as the system allows can still be saved.
constexpr std::string_view TemporaryPrefix = ".velanor-";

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
    int Release() { return std::exchange(fd_, -1); }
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
    UniqueFd self;        // what stands at the name, not followed (O_PATH), when it exists
    struct stat entry {}; // its status
    // The name is a trusted link of /proc (/dev/stderr leads there), which the system itself
    // follows to a file that the program already has open, such as a pipe: it has no path.
    bool process = false;
};

// Judges the name again, through a new descriptor of what stands there now.
bool Examine(Place &place) {
    place.self = UniqueFd(
        openat(place.folder.Get(), place.name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    place.exists = static_cast<bool>(place.self);
    if (!place.exists)
        return errno == ENOENT;
    return fstat(place.self.Get(), &place.entry) == 0;
}

// A link may be followed when it belongs to the account running the program, or to root, who
// could write the file it leads to anyway. Any other account's link could lead this program
// where that account itself may not write, whoever owns the folder that holds it.
bool Trusted(const struct stat &link) {
    return link.st_uid == geteuid() || link.st_uid == 0;
}

// Whether accounts other than the program's and root may add names to the folder.
bool OthersMayWrite(int folder) {
    struct stat info {};
    return fstat(folder, &info) != 0 || (info.st_uid != geteuid() && info.st_uid != 0) ||
           (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// Who could have written the file at `place`: others too when they may write its folder, when
// its own permissions let them write it, or when it is theirs (an owner may change them).
FileDoor::Writers WritersOf(const Place &place) {
    const struct stat &file = place.entry;
    const bool others = OthersMayWrite(place.folder.Get()) ||
                        (file.st_uid != geteuid() && file.st_uid != 0) ||
                        (file.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return others ? FileDoor::Writers::Others : FileDoor::Writers::OwnOnly;
}

// A file that has a name elsewhere too may be another account's, linked into a folder that it
// may write: it is neither read nor written through that name.
bool LinkedElsewhere(const struct stat &entry, int folder) {
    return S_ISREG(entry.st_mode) && entry.st_nlink > 1 && OthersMayWrite(folder);
}

// The account as its owner knows it: "nobody (uid 65534)", or "uid 65533" when it has no name.
QString Account(uid_t uid) {
    passwd entry{};
    passwd *found = nullptr;
    char buffer[4096];
    const QString number = QStringLiteral("uid %1").arg(uid);
    if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QStringLiteral("%1 (%2)").arg(Shown(QString::fromLocal8Bit(found->pw_name)), number);
    return number;
}

// Whose file it is. In a folder that other accounts may write, a regular file of another account
// (neither this one, nor root, nor the folder's owner) may have been put at the name by someone
// else than its owner, who never meant this program to read it into its outputs or to write it:
// it is refused, as the kernel's protected_regular refuses it to O_CREAT in a sticky folder.
// `file` is the status of the very node that is then opened.
void RequireOwnFile(const struct stat &file, int folder, const QString &path) {
    struct stat info {};
    if (fstat(folder, &info) != 0)
        Fail(QStringLiteral("examen de son dossier impossible"), path, errno);
    if (!S_ISREG(file.st_mode) || file.st_uid == geteuid() || file.st_uid == 0 ||
        file.st_uid == info.st_uid || !OthersMayWrite(folder))
        return;
    Fail(QStringLiteral("fichier d'un autre compte, %1, dans un dossier que d'autres comptes "
                        "peuvent modifier")
             .arg(Account(file.st_uid)),
         path, EPERM);
}

QList<QByteArray> Names(const QByteArray &path) {
    QList<QByteArray> names;
    for (const QByteArray &name : path.split('/'))
        if (!name.isEmpty() && name != ".")
            names.append(name);
    return names;
}

// The file that `path` leads to once the links that may be trusted are followed. The path is
// walked one name at a time from the folder before it, each name opened without following it:
// a link is judged and read through that one descriptor, so that what is followed is what was
// judged, whatever another account renames meanwhile; the names a link holds are walked the
// same way.
Place Locate(const QString &path) {
    const QByteArray whole = QFile::encodeName(path);
    if (whole.isEmpty())
        Fail(QStringLiteral("aucun nom de fichier"), path, ENOENT);
    UniqueFd at(open(whole.startsWith('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!at)
        Fail(QStringLiteral("ouverture de son dossier impossible"), path, errno);
    QList<QByteArray> names = Names(whole);
    if (names.isEmpty())
        Fail(QStringLiteral("ce n'est pas un fichier ordinaire"), path, EISDIR);
    // As many links as the system itself follows in one path.
    int links = 0;
    while (!names.isEmpty()) {
        const QByteArray name = names.takeFirst();
        UniqueFd fd(openat(at.Get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat entry {};
        if (fd && fstat(fd.Get(), &entry) != 0)
            Fail(QStringLiteral("examen impossible"), path, errno);
        if (fd && S_ISLNK(entry.st_mode)) {
            if (!Trusted(entry))
                Fail(QStringLiteral("lien symbolique d'un autre compte, non suivi"), path, EPERM);
            if (++links == 40)
                Fail(QStringLiteral("trop de liens symboliques"), path, ELOOP);
            struct statfs system {};
            if (names.isEmpty() && fstatfs(at.Get(), &system) == 0 &&
                system.f_type == PROC_SUPER_MAGIC) {
                Place place;
                place.folder =
                    UniqueFd(openat(at.Get(), ".", O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC));
                if (!place.folder)
                    Fail(QStringLiteral("ouverture de son dossier impossible"), path, errno);
                place.name = name;
                place.exists = true;
                place.self = std::move(fd);
                place.entry = entry;
                place.process = true;
                return place;
            }
            char target[PATH_MAX];
            const ssize_t n = readlinkat(fd.Get(), "", target, sizeof target);
            if (n < 0)
                Fail(QStringLiteral("lecture du lien impossible"), path, errno);
            if (n == static_cast<ssize_t>(sizeof target))
                Fail(QStringLiteral("cible du lien trop longue"), path, ENAMETOOLONG);
            const QByteArray next(target, n);
            if (next.startsWith('/')) {
                at = UniqueFd(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (!at)
                    Fail(QStringLiteral("ouverture de son dossier impossible"), path, errno);
            }
            names = Names(next) + names;
            if (names.isEmpty())
                Fail(QStringLiteral("ce n'est pas un fichier ordinaire"), path, EISDIR);
            continue;
        }
        Place place;
        if (names.isEmpty()) {
            // The last name: the file, or where it goes.
            if (!fd && errno != ENOENT) {
                if (errno == ENOTDIR)
                    return place;
                Fail(QStringLiteral("examen impossible"), path, errno);
            }
            place.folder =
                UniqueFd(openat(at.Get(), ".", O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC));
            if (!place.folder)
                Fail(QStringLiteral("ouverture de son dossier impossible"), path, errno);
            place.name = name;
            place.exists = static_cast<bool>(fd);
            place.self = std::move(fd);
            place.entry = entry;
            return place;
        }
        if (!fd && errno != ENOENT && errno != ENOTDIR)
            Fail(QStringLiteral("ouverture de son dossier impossible"), path, errno);
        // Folders are never created: a missing one means no file.
        if (!fd || !S_ISDIR(entry.st_mode))
            return place;
        at = std::move(fd);
    }
    Fail(QStringLiteral("ce n'est pas un fichier ordinaire"), path, EISDIR);
}

// Opens, for reading, the very file that was judged at `place` (JudgedNode.h), so that a device
// or a pipe put at the name meanwhile is never opened.
UniqueFd OpenJudged(const Place &place, const QString &path) {
    UniqueFd fd(OpenJudgedNode(place.self.Get(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                               [&path](const struct stat &entry) {
                                   if (!S_ISREG(entry.st_mode))
                                       Fail(QStringLiteral("ce n'est pas un fichier ordinaire"),
                                            path, EINVAL);
                               }));
    if (!fd)
        Fail(QStringLiteral("ouverture impossible"), path, errno);
    return fd;
}

// The regular file at `place`, at most `maxBytes`, handed to `piece` as it is read; opening
// never waits.
void Pieces(const Place &place, const QString &path, qint64 maxBytes, const QString &tooLarge,
            const std::function<void(QByteArrayView)> &piece) {
    const UniqueFd fd = OpenJudged(place, path);
    struct stat info {};
    if (fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        Fail(QStringLiteral("ce n'est pas un fichier ordinaire"), path, EINVAL);
    if (LinkedElsewhere(info, place.folder.Get()))
        Fail(QStringLiteral(
                 "d'autres noms y mènent, dans un dossier que d'autres comptes peuvent modifier"),
             path, EMLINK);
    char buffer[65536];
    // One byte past the limit tells a file that grew beyond it while it was read.
    for (qint64 total = 0; total <= maxBytes;) {
        const ssize_t n = read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail(QStringLiteral("lecture impossible"), path, errno);
        if (n == 0)
            return;
        total += n;
        if (total <= maxBytes)
            piece(QByteArrayView(buffer, n));
    }
    Fail(tooLarge, path, EFBIG);
}

QByteArray Contents(const Place &place, const QString &path, qint64 maxBytes,
                    const QString &tooLarge) {
    QByteArray bytes;
    Pieces(place, path, maxBytes, tooLarge, [&bytes](QByteArrayView piece) { bytes += piece; });
    return bytes;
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
    // Names the file if it has no name yet and renames it to the target, keeping it open: its
    // descriptor, for the caller to close, or -1.
    int TakeTargetName() {
        if ((name_.isEmpty() && !Name()) || !RenameToTarget())
            return -1;
        return std::exchange(fd_, -1);
    }

private:
    static QByteArray FreshName() {
        return QByteArray(TemporaryPrefix.data(), TemporaryPrefix.size()) +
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
// Whether `name` is a temporary name of a save: the prefix, then eight lowercase hex digits.
bool Temporary(const char *name) {
    const std::string_view text(name);
    return text.size() == TemporaryPrefix.size() + 8 && text.starts_with(TemporaryPrefix) &&
           text.find_first_not_of("0123456789abcdef", TemporaryPrefix.size()) ==
               std::string_view::npos;
}

void RemoveStrays(const Place &place) {
    DIR *folder = fdopendir(fcntl(place.folder.Get(), F_DUPFD_CLOEXEC, 0));
    if (!folder)
        return;
    QList<QByteArray> names;
    while (const dirent *entry = readdir(folder))
        if (Temporary(entry->d_name))
            names.append(entry->d_name);
    closedir(folder);
    for (const QByteArray &name : names) {
        struct stat info {};
        if (fstatat(place.folder.Get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
            unlinkat(place.folder.Get(), name.constData(), 0);
    }
}

bool Carried(const Place &place);

// Gives the new file of a save its owner and permissions, before anything is written to it.
// In a folder that its group may write, every save leaves the same file, whoever saved and
// whatever stood there: the saver's, the folder's group, which may read and write it, others
// reading it unless the saver's umask or the old file says otherwise, and no special bits.
// Elsewhere, in an account's own folder, the new file keeps the old one's owner and permissions,
// less the special bits.
void Settle(const Place &place, int fd, const struct stat &folder) {
    struct stat fresh {};
    fstat(fd, &fresh);
    mode_t mode = fresh.st_mode & 0777;
    if (folder.st_mode & S_IWGRP) {
        // Set-group-id folders already give it; a saver outside the group keeps its own.
        [[maybe_unused]] const int grouped = fchown(fd, static_cast<uid_t>(-1), folder.st_gid);
        mode_t others = fresh.st_mode & S_IROTH;
        // Lines carried over from a file that others could not read stay out of their reach.
        if (Carried(place))
            others &= place.entry.st_mode;
        mode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | others;
    } else if (place.exists) {
        // A file with other names may be another account's: the new one stays the saver's.
        if (place.entry.st_nlink == 1) {
            [[maybe_unused]] const int owned = fchown(fd, place.entry.st_uid, place.entry.st_gid);
        }
        mode = place.entry.st_mode & 0777;
    }
    fchmod(fd, mode);
}

void ReplaceAt(Place &place, const QByteArray &bytes, const QString &path) {
    if (place.exists && !S_ISREG(place.entry.st_mode))
        Fail(QStringLiteral("ce n'est pas un fichier ordinaire"), path, EINVAL);
    struct stat folder {};
    if (fstat(place.folder.Get(), &folder) != 0)
        Fail(QStringLiteral("examen de son dossier impossible"), path, errno);
    const bool shared = (folder.st_mode & S_IWGRP) != 0;
    if (place.exists && !shared &&
        ((place.entry.st_mode & 0222) == 0 ||
         faccessat(place.folder.Get(), place.name.constData(), W_OK,
                   AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0))
        Fail(QStringLiteral("fichier en lecture seule"), path, EACCES);

    SiblingFile sibling(place);
    if (sibling.Fd() < 0)
        Fail(QStringLiteral("impossible de créer un fichier à côté"), path, errno);
    Settle(place, sibling.Fd(), folder);
    if (!WriteAll(sibling.Fd(), bytes) || fsync(sibling.Fd()) != 0 || !sibling.Close())
        Fail(QStringLiteral("écriture à côté impossible"), path, errno);
    if (!sibling.RenameToTarget())
        Fail(QStringLiteral("remplacement impossible"), path, errno);
    // The new file is in place whatever this says; it only hurries the rename to the disk.
    fsync(place.folder.Get());
}

// Whether a save carries over what the file it replaces holds. A file with other names is not
// read: what it holds may be another account's; the save puts a file of its own in its place,
// and its other names keep it as it was. In a folder that its group may write, the new file is
// the group's whoever saves (Settle): the old lines come along only when that group could
// already read them, so that nothing private ever comes out readable; otherwise the save starts
// from an empty document.
bool Carried(const Place &place) {
    if (!place.exists || LinkedElsewhere(place.entry, place.folder.Get()))
        return false;
    struct stat folder {};
    if (fstat(place.folder.Get(), &folder) != 0)
        return false;
    // A member of the file's group reads it by the group's permission, anyone else by others'.
    const mode_t read = place.entry.st_gid == folder.st_gid ? S_IRGRP : S_IROTH;
    return (folder.st_mode & S_IWGRP) == 0 || (place.entry.st_mode & read) != 0;
}

// Locates the file and takes its folder's turn: the file may have changed while the save
// waited for it, so it is judged again, and no link that appeared meanwhile is followed.
struct Turn {
    Place place;
    std::optional<FolderTurn> turn;
};

void TakeTurn(Turn &taken, const QString &path) {
    taken.place = Locate(path);
    Place &place = taken.place;
    if (!place.folder)
        Fail(QStringLiteral("son dossier n'existe pas"), path, ENOENT);
    taken.turn.emplace(place.folder.Get());
    if (!Examine(place))
        Fail(QStringLiteral("examen impossible"), path, errno);
    if (place.exists && S_ISLNK(place.entry.st_mode))
        Fail(QStringLiteral("un lien symbolique y est apparu"), path, EPERM);
    if (taken.turn->Held())
        RemoveStrays(place);
}

} // namespace

namespace FileDoor {

void FailMissing(const QString &path) {
    Fail(QStringLiteral("ouverture impossible"), path, ENOENT);
}

std::optional<QByteArray> ReadExisting(const QString &path, qint64 maxBytes,
                                       const QString &tooLarge) {
    Writers writers = Writers::Others;
    return ReadExisting(path, maxBytes, tooLarge, writers);
}

std::optional<QByteArray> ReadExisting(const QString &path, qint64 maxBytes,
                                       const QString &tooLarge, Writers &writers) {
    const Place place = Locate(path);
    if (!place.exists)
        return std::nullopt;
    writers = WritersOf(place);
    return Contents(place, path, maxBytes, tooLarge);
}

void ReadPieces(const QString &path, qint64 maxBytes, const QString &tooLarge,
                const std::function<void(QByteArrayView)> &piece) {
    const Place place = Locate(path);
    if (!place.exists)
        FailMissing(path);
    RequireOwnFile(place.entry, place.folder.Get(), path);
    Pieces(place, path, maxBytes, tooLarge, piece);
}

void Update(const QString &path, qint64 maxBytes, const QString &tooLarge,
            const std::function<QByteArray(const QByteArray &)> &edit) {
    Turn taken;
    TakeTurn(taken, path);
    Place &place = taken.place;
    const QByteArray old =
        Carried(place) ? Contents(place, path, maxBytes, tooLarge) : QByteArray();
    const QByteArray bytes = edit(old);
    // A save never writes what no load would read.
    if (bytes.size() > maxBytes)
        Fail(tooLarge, path, EFBIG);
    ReplaceAt(place, bytes, path);
}

void Replace(const QString &path, const QByteArray &bytes) {
    Turn taken;
    TakeTurn(taken, path);
    if (taken.place.exists)
        RequireOwnFile(taken.place.entry, taken.place.folder.Get(), path);
    ReplaceAt(taken.place, bytes, path);
}

qintptr OpenForWriting(const QString &path, WriteMode mode) {
    const Place place = Locate(path);
    if (!place.folder)
        Fail(QStringLiteral("son dossier n'existe pas"), path, ENOENT);
    if (place.exists && mode == WriteMode::CreateNew)
        Fail(QStringLiteral("création impossible"), path, EEXIST);
    if (place.exists && !place.process)
        RequireOwnFile(place.entry, place.folder.Get(), path);
    // Opening never waits: a named pipe without a reader fails at once (ENXIO). A file that
    // the program already has open (/dev/stdout) is written after what it holds, as the shell
    // that opened it left it.
    const bool readable =
        mode == WriteMode::Append && place.exists && !place.process && S_ISREG(place.entry.st_mode);
    const int flags = (readable ? O_RDWR : O_WRONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                      (mode == WriteMode::Append || place.process ? O_APPEND : 0) |
                      (place.process ? 0 : O_NOFOLLOW);
    UniqueFd fd;
    if (!place.exists) {
        fd = UniqueFd(
            openat(place.folder.Get(), place.name.constData(), flags | O_CREAT | O_EXCL, 0666));
    } else if (mode == WriteMode::Replace && S_ISREG(place.entry.st_mode)) {
        // A new file renamed over the old one: whatever other names the old file has, and
        // whoever it belongs to, it stays as it was. Its temporary name is a saver's, so the
        // save takes the folder's turn.
        const FolderTurn turn(place.folder.Get());
        SiblingFile sibling(place);
        if (sibling.Fd() < 0)
            Fail(QStringLiteral("impossible de créer un fichier à côté"), path, errno);
        fd = UniqueFd(sibling.TakeTargetName());
        if (!fd)
            Fail(QStringLiteral("remplacement impossible"), path, errno);
    } else {
        fd = UniqueFd(openat(place.folder.Get(), place.name.constData(), flags));
    }
    if (!fd)
        Fail(QStringLiteral("ouverture impossible"), path, errno);
    struct stat info {};
    if (fstat(fd.Get(), &info) != 0)
        Fail(QStringLiteral("examen impossible"), path, errno);
    // Opened for reading too only as the regular file it was: anything else put there since
    // would have no reader but this program.
    if (readable && !S_ISREG(info.st_mode))
        Fail(QStringLiteral("ce n'est pas un fichier ordinaire"), path, EINVAL);
    if (LinkedElsewhere(info, place.folder.Get()))
        Fail(QStringLiteral("d'autres noms y mènent, dans un dossier que d'autres comptes peuvent "
                            "modifier"),
             path, EMLINK);
    if (!place.process)
        RequireOwnFile(info, place.folder.Get(), path);
    const int status = fcntl(fd.Get(), F_GETFL);
    if (status < 0 || fcntl(fd.Get(), F_SETFL, status & ~O_NONBLOCK) != 0)
        Fail(QStringLiteral("ouverture impossible"), path, errno);
    return fd.Release();
}

std::optional<Identity> Identify(const QString &path) {
    struct stat info {};
    if (path == QLatin1String("-")) {
        if (fstat(STDOUT_FILENO, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode)))
            return std::nullopt;
        return Identity{info.st_dev, info.st_ino, {}};
    }
    const Place place = Locate(path);
    if (!place.folder)
        return std::nullopt;
    if (!place.exists) {
        if (fstat(place.folder.Get(), &info) != 0)
            Fail(QStringLiteral("examen de son dossier impossible"), path, errno);
        return Identity{info.st_dev, info.st_ino, place.name};
    }
    // A trusted link of /proc leads to a file that the program has open: its status is that
    // file's.
    if (place.process ? fstatat(place.folder.Get(), place.name.constData(), &info, 0) != 0
                      : fstat(place.self.Get(), &info) != 0)
        Fail(QStringLiteral("examen impossible"), path, errno);
    if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode))
        return std::nullopt;
    return Identity{info.st_dev, info.st_ino, {}};
}

void ErrorsNotSignals() {
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

} // namespace FileDoor
