// Windows: the file read with Qt and replaced in one step by the system's ReplaceFileW, which
// keeps the old file's permissions, or by MoveFileExW when there is no old file yet. At the root
// of C:, where the file has always been, a standard user may change the file that the setup
// program lets the Users group modify, but may not add a file beside it (nor rename one into
// that folder): there the new text goes into the file itself, in one write through to the disk.

#include "IniFile.h"

#include "Exception.h"
#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace {

[[noreturn]] void Fail(const QString &what, const QString &path, DWORD error) {
    throw Exception(
        QStringLiteral("%1 %2: %3")
            .arg(what, QDir::toNativeSeparators(path), qt_error_string(static_cast<int>(error))));
}

const wchar_t *Native(const QString &path) {
    return reinterpret_cast<const wchar_t *>(path.utf16());
}

// A file created beside the target, removed again unless it took the target's place.
class SiblingFile {
public:
    explicit SiblingFile(const QFileInfo &target) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            file_.setFileName(target.absolutePath() + QStringLiteral("/") + target.fileName() +
                              QStringLiteral(".%1").arg(QRandomGenerator::global()->generate(), 8,
                                                        16, QLatin1Char('0')));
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
        Fail(QStringLiteral("Cannot open"), path, GetLastError());
    DWORD written = 0;
    const bool done = WriteFile(file, bytes.constData(), static_cast<DWORD>(bytes.size()),
                                &written, nullptr) &&
                      written == static_cast<DWORD>(bytes.size()) && SetEndOfFile(file) &&
                      FlushFileBuffers(file);
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!done)
        Fail(QStringLiteral("Cannot write"), path, error);
}

void Replace(const QString &path, const QByteArray &bytes) {
    const QFileInfo info(path);
    const DWORD attributes = GetFileAttributesW(Native(QDir::toNativeSeparators(path)));
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        Fail(QStringLiteral("Not a regular file:"), path, ERROR_DIRECTORY);
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY))
        Fail(QStringLiteral("Read-only file"), path, ERROR_ACCESS_DENIED);
    SiblingFile sibling(info);
    if (const DWORD error = sibling.OpenError()) {
        if (error == ERROR_ACCESS_DENIED && exists)
            return WriteInPlace(path, bytes);
        Fail(QStringLiteral("Cannot create a file beside"), path, error);
    }
    if (!sibling.Write(bytes))
        Fail(QStringLiteral("Cannot write beside"), path, GetLastError());
    if (!sibling.Replace(info.absoluteFilePath(), exists))
        Fail(QStringLiteral("Cannot replace"), path, GetLastError());
}

} // namespace

std::optional<IniDocument> TIniFile::ReadExisting() const {
    QFile file(path_);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("Cannot open"), path_, GetLastError());
    if (file.size() > MaxBytes)
        Fail(QStringLiteral("Too large for a settings file:"), path_, ERROR_FILE_TOO_LARGE);
    return IniDocument::Parse(file.read(MaxBytes + 1));
}

void TIniFile::Update(const std::function<void(IniDocument &)> &edit) {
    IniDocument document = Read();
    edit(document);
    const QByteArray bytes = document.Serialize();
    // A save never writes what no load would read.
    if (bytes.size() > MaxBytes)
        Fail(QStringLiteral("Too large for a settings file:"), path_, ERROR_FILE_TOO_LARGE);
    Replace(path_, bytes);
}

int OpenForWriting(const QString &path, WriteMode mode) {
    int flags = _O_CREAT | _O_BINARY | _O_NOINHERIT;
    if (mode == WriteMode::CreateNew)
        flags |= _O_WRONLY | _O_EXCL;
    else if (mode == WriteMode::Append)
        flags |= _O_RDWR | _O_APPEND;
    else
        flags |= _O_WRONLY | _O_TRUNC;
    const int fd = _wopen(Native(QDir::toNativeSeparators(path)), flags, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        Fail(QStringLiteral("Cannot open"), path, GetLastError());
    return fd;
}

namespace {

// The identity of an open disk file: its volume and its index there.
bool FileIdentity(HANDLE file, BY_HANDLE_FILE_INFORMATION &info) {
    return file != INVALID_HANDLE_VALUE && GetFileType(file) == FILE_TYPE_DISK &&
           GetFileInformationByHandle(file, &info);
}

} // namespace

bool SameFile(const QString &path, int fd) {
    BY_HANDLE_FILE_INFORMATION opened{}, named{};
    if (path.isEmpty() || !FileIdentity(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), opened))
        return false;
    const bool output = path == QLatin1String("-");
    const HANDLE file =
        output ? GetStdHandle(STD_OUTPUT_HANDLE)
               : CreateFileW(Native(QDir::toNativeSeparators(path)), 0,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool found = FileIdentity(file, named);
    if (!output && file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return found && named.dwVolumeSerialNumber == opened.dwVolumeSerialNumber &&
           named.nFileIndexHigh == opened.nFileIndexHigh &&
           named.nFileIndexLow == opened.nFileIndexLow;
}
