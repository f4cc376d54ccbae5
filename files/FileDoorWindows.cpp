// Windows: the door through the system's own calls. A file is read only as a disk file, and
// replaced in one step by ReplaceFileW, which keeps the old file's permissions, or by
// MoveFileExW when there is no old file yet. At the root of C:, where the settings file has
// always been, a standard user may change the file that the setup program lets the Users group
// modify, but may not add a file beside it (nor rename one into that folder): there the new
// text goes into the file itself, in one write through to the disk. Messages are the system's,
// in the user's language.

#include "FileDoor.h"

#include "Exception.h"
#include "FileDoorSystem.h"
#include "Legible.h"
#include "SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <fcntl.h>
#include <io.h>
#include <memory>
#include <sys/stat.h>
#include <vector>
#include <windows.h>

namespace {

const wchar_t *Native(const QString &path) {
    return reinterpret_cast<const wchar_t *>(path.utf16());
}

[[noreturn]] void Fail(const QString &what, const QString &path, DWORD error) {
    throw Exception(QStringLiteral("%1 : %2 : %3")
                        .arg(Shown(QDir::toNativeSeparators(path)), what,
                             SystemErrorText(static_cast<int>(error))));
}

// Temporary files of saves: a fixed short name, whatever the target's.
QString FreshName() {
    return QStringLiteral(".velanor-%1")
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// The identity of an open disk file: its volume and its index there.
bool FileIdentity(HANDLE file, BY_HANDLE_FILE_INFORMATION &info) {
    return file != INVALID_HANDLE_VALUE && GetFileType(file) == FILE_TYPE_DISK &&
           GetFileInformationByHandle(file, &info);
}

FileDoor::Identity IdentityOf(const BY_HANDLE_FILE_INFORMATION &info, const QByteArray &name) {
    return {info.dwVolumeSerialNumber,
            (static_cast<quint64>(info.nFileIndexHigh) << 32) | info.nFileIndexLow, name};
}

// Opens what stands at `path` without reading or writing it, folders too.
HANDLE OpenToExamine(const QString &path) {
    return CreateFileW(Native(QDir::toNativeSeparators(path)), 0,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// A file created beside the target, removed again unless it took the target's place.
class SiblingFile {
public:
    explicit SiblingFile(const QFileInfo &target) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            file_.setFileName(target.absolutePath() + QStringLiteral("/") + FreshName());
            if (file_.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                return;
            openError_ = GetLastError();
            if (openError_ != ERROR_FILE_EXISTS && openError_ != ERROR_ALREADY_EXISTS)
                return;
        }
    }
    // Why no file could be created; 0 once it is open.
    DWORD OpenError() const { return file_.isOpen() ? 0 : openError_; }
    ~SiblingFile() {
        file_.close();
        if (!placed_)
            DeleteFileW(Native(QDir::toNativeSeparators(file_.fileName())));
    }
    SiblingFile(const SiblingFile &) = delete;
    SiblingFile &operator=(const SiblingFile &) = delete;

    // Writes `bytes` and flushes them to the disk.
    bool Write(const QByteArray &bytes) {
        if (file_.write(bytes) != bytes.size() || !file_.flush())
            return false;
        const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file_.handle()));
        const bool flushed = FlushFileBuffers(handle);
        file_.close();
        return flushed;
    }
    bool Replace(const QString &target, bool exists) {
        const QString self = QDir::toNativeSeparators(file_.fileName());
        const QString native = QDir::toNativeSeparators(target);
        placed_ = exists ? ReplaceFileW(Native(native), Native(self), nullptr,
                                        REPLACEFILE_WRITE_THROUGH, nullptr, nullptr)
                         : MoveFileExW(Native(self), Native(native),
                                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        return placed_;
    }

private:
    QFile file_;
    DWORD openError_ = ERROR_FILE_EXISTS;
    bool placed_ = false;
};

void WriteInPlace(const QString &path, const QByteArray &bytes) {
    const HANDLE file =
        CreateFileW(Native(QDir::toNativeSeparators(path)), GENERIC_WRITE, 0, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Fail(QStringLiteral("ouverture impossible"), path, GetLastError());
    DWORD written = 0;
    const bool done =
        WriteFile(file, bytes.constData(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == static_cast<DWORD>(bytes.size()) && SetEndOfFile(file) && FlushFileBuffers(file);
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!done)
        Fail(QStringLiteral("écriture impossible"), path, error);
}

// Anything at `path` other than a disk file (a device such as NUL or COM1, a pipe) is refused
// before it is written to.
void RequireDiskFile(const QString &path) {
    const HANDLE file = OpenToExamine(path);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const DWORD type = GetFileType(file);
    CloseHandle(file);
    if (type != FILE_TYPE_DISK)
        Fail(QStringLiteral("ce n'est pas un fichier ordinaire"), path, ERROR_INVALID_FUNCTION);
}

void ReplaceWhole(const QString &path, const QByteArray &bytes) {
    const QFileInfo info(path);
    RequireDiskFile(path);
    const DWORD attributes = GetFileAttributesW(Native(QDir::toNativeSeparators(path)));
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        Fail(QStringLiteral("ce n'est pas un fichier ordinaire"), path, ERROR_DIRECTORY);
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY))
        Fail(QStringLiteral("fichier en lecture seule"), path, ERROR_ACCESS_DENIED);
    SiblingFile sibling(info);
    if (const DWORD error = sibling.OpenError()) {
        if (error == ERROR_ACCESS_DENIED && exists)
            return WriteInPlace(path, bytes);
        Fail(QStringLiteral("impossible de créer un fichier à côté"), path, error);
    }
    if (!sibling.Write(bytes))
        Fail(QStringLiteral("écriture à côté impossible"), path, GetLastError());
    if (!sibling.Replace(info.absoluteFilePath(), exists))
        Fail(QStringLiteral("remplacement impossible"), path, GetLastError());
}

} // namespace

namespace FileDoor {

void FailMissing(const QString &path) {
    Fail(QStringLiteral("ouverture impossible"), path, ERROR_FILE_NOT_FOUND);
}

std::optional<QByteArray> ReadExisting(const QString &path, qint64 maxBytes,
                                       const QString &tooLarge) {
    const HANDLE file = CreateFileW(Native(QDir::toNativeSeparators(path)), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return std::nullopt;
        Fail(QStringLiteral("ouverture impossible"), path, error);
    }
    LARGE_INTEGER size{};
    const bool disk = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size);
    QByteArray bytes;
    if (disk && size.QuadPart <= maxBytes) {
        bytes.resize(static_cast<qsizetype>(size.QuadPart));
        DWORD done = 0;
        if (!::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr))
            done = 0;
        bytes.resize(done);
    }
    CloseHandle(file);
    if (!disk)
        Fail(QStringLiteral("ce n'est pas un fichier ordinaire"), path, ERROR_INVALID_FUNCTION);
    if (size.QuadPart > maxBytes)
        Fail(tooLarge, path, ERROR_FILE_TOO_LARGE);
    return bytes;
}

std::optional<QByteArray> ReadExisting(const QString &path, qint64 maxBytes,
                                       const QString &tooLarge, Writers &writers) {
    // A file's access list is not judged here: a settings file names a COMn port, or nothing,
    // whoever wrote it.
    writers = Writers::Others;
    return ReadExisting(path, maxBytes, tooLarge);
}

void ReadPieces(const QString &path, qint64 maxBytes, const QString &tooLarge,
                const std::function<void(QByteArrayView)> &piece) {
    const HANDLE file = CreateFileW(Native(QDir::toNativeSeparators(path)), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Fail(QStringLiteral("ouverture impossible"), path, GetLastError());
    const std::unique_ptr<void, decltype(&CloseHandle)> closed(file, &CloseHandle);
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size))
        Fail(QStringLiteral("ce n'est pas un fichier ordinaire"), path, ERROR_INVALID_FUNCTION);
    if (size.QuadPart > maxBytes)
        Fail(tooLarge, path, ERROR_FILE_TOO_LARGE);
    std::vector<char> buffer(65536);
    // A file grown past the limit while it was read ends at the limit.
    qint64 total = 0;
    DWORD done = 0;
    while (total < maxBytes &&
           ::ReadFile(file, buffer.data(),
                      static_cast<DWORD>(std::min<qint64>(buffer.size(), maxBytes - total)), &done,
                      nullptr) &&
           done > 0) {
        total += done;
        piece(QByteArrayView(buffer.data(), done));
    }
}

void Update(const QString &path, qint64 maxBytes, const QString &tooLarge,
            const std::function<QByteArray(const QByteArray &)> &edit) {
    const QByteArray bytes = edit(ReadExisting(path, maxBytes, tooLarge).value_or(QByteArray()));
    // A save never writes what no load would read.
    if (bytes.size() > maxBytes)
        Fail(tooLarge, path, ERROR_FILE_TOO_LARGE);
    ReplaceWhole(path, bytes);
}

void Replace(const QString &path, const QByteArray &bytes) {
    ReplaceWhole(path, bytes);
}

qintptr OpenForWriting(const QString &path, WriteMode mode) {
    RequireDiskFile(path);
    const QString native = QDir::toNativeSeparators(path);
    const bool exists = GetFileAttributesW(Native(native)) != INVALID_FILE_ATTRIBUTES;
    // A new file renamed over the old one, which is left as it was: it stays open, and may be
    // renamed while open only when it was opened so. A file appended to is shared with other
    // programs that append to it: each piece is written under the file's lock (OutputFile).
    const bool renamed = mode == WriteMode::Replace && exists;
    const QString opened =
        renamed ? QFileInfo(path).absolutePath() + QStringLiteral("/") + FreshName() : path;
    const DWORD shared = FILE_SHARE_READ | (mode == WriteMode::Append ? FILE_SHARE_WRITE : 0) |
                         (renamed ? FILE_SHARE_DELETE : 0);
    const HANDLE file = CreateFileW(
        Native(QDir::toNativeSeparators(opened)), GENERIC_READ | GENERIC_WRITE, shared, nullptr,
        mode == WriteMode::Append ? OPEN_ALWAYS : CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Fail(renamed ? QStringLiteral("impossible de créer un fichier à côté")
                     : QStringLiteral("ouverture impossible"),
             path, GetLastError());
    if (renamed && !MoveFileExW(Native(QDir::toNativeSeparators(opened)), Native(native),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        DeleteFileW(Native(QDir::toNativeSeparators(opened)));
        Fail(QStringLiteral("remplacement impossible"), path, error);
    }
    return reinterpret_cast<qintptr>(file);
}

std::optional<Identity> Identify(const QString &path) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (path == QLatin1String("-")) {
        if (!FileIdentity(GetStdHandle(STD_OUTPUT_HANDLE), info))
            return std::nullopt;
        return IdentityOf(info, {});
    }
    HANDLE file = OpenToExamine(path);
    QByteArray name;
    if (file == INVALID_HANDLE_VALUE) {
        // Not there yet: its name in its folder, which the system compares regardless of case.
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            return std::nullopt;
        const QFileInfo target(path);
        name = target.fileName().toLower().toUtf8();
        file = OpenToExamine(target.absolutePath());
    }
    const bool known = FileIdentity(file, info);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (!known)
        return std::nullopt;
    return IdentityOf(info, name);
}

// Windows has neither signal: a closed pipe and a full disk are already errors of the write.
void ErrorsNotSignals() {}

} // namespace FileDoor
