// Windows: the file through its HANDLE, opened by the door, taken back with SetEndOfFile and
// sent to the disk with FlushFileBuffers; the standard output as the program's other texts go,
// as characters to a console.

#include "OutputFile.h"

#include "Console.h"
#include "Exception.h"
#include "Legible.h"
#include "SystemError.h"

#include <windows.h>

namespace {

[[noreturn]] void Fail(const QString &path, DWORD error) {
    throw Exception(
        QStringLiteral("%1 : %2").arg(Shown(path), SystemErrorText(static_cast<int>(error))));
}

HANDLE Handle(qintptr handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// Holds, for one piece, the lock of the whole file (LockFileEx), so that writers of one file take
// turns and each piece begins where the last one ended, whoever wrote it. The wait is bounded
// (OutputFile::LockWaitMs). A file that cannot be locked leaves the piece unlocked.
class PieceLock {
public:
    PieceLock(HANDLE file, const QString &path) : file_(file) {
        const ULONGLONG deadline = GetTickCount64() + OutputFile::LockWaitMs;
        OVERLAPPED whole{};
        while (!LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                           MAXDWORD, &whole)) {
            const DWORD error = GetLastError();
            if (error != ERROR_LOCK_VIOLATION)
                return;
            if (GetTickCount64() >= deadline)
                throw Exception(QStringLiteral("%1 : un autre programme le garde verrouillé : %2")
                                    .arg(Shown(path), SystemErrorText(static_cast<int>(error))));
            Sleep(2);
        }
        held_ = true;
    }
    ~PieceLock() {
        OVERLAPPED whole{};
        if (held_)
            UnlockFileEx(file_, 0, MAXDWORD, MAXDWORD, &whole);
    }
    PieceLock(const PieceLock &) = delete;
    PieceLock &operator=(const PieceLock &) = delete;

private:
    HANDLE file_;
    bool held_ = false;
};

} // namespace

OutputFile::OutputFile(const QString &path, WriteMode mode, bool synced) : path_(path) {
    if (path == QLatin1String("-")) {
        // The door opens only disk files; the standard output is judged here.
        if (FileDoor::OnlyRegularFiles() &&
            GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_DISK)
            throw Exception(FileDoor::NotRegularFile(path));
        return;
    }
    handle_ = FileDoor::OpenForWriting(path, mode);
    own_ = true;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(Handle(handle_), &size)) {
        const DWORD error = GetLastError();
        CloseHandle(Handle(handle_));
        Fail(path, error);
    }
    size_ = size.QuadPart;
    // The flush holds the handle's lock, which a write waits for: a series' next row, a second
    // later, finds it long done.
    if (synced) {
        const HANDLE file = Handle(handle_);
        sync_ = std::make_unique<DiskSync>([file] { FlushFileBuffers(file); });
    }
}

OutputFile::~OutputFile() {
    sync_.reset();
    if (own_)
        CloseHandle(Handle(handle_));
}

QByteArray OutputFile::Read(long long offset, qsizetype count) const {
    QByteArray bytes(count, '\0');
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD done = 0;
    if (!own_ || !ReadFile(Handle(handle_), bytes.data(), static_cast<DWORD>(count), &done, &at))
        done = 0;
    bytes.resize(done);
    return bytes;
}

void OutputFile::Append(const QByteArray &bytes) {
    if (!own_) {
        if (!PrintContents(stdout, bytes))
            Fail(path_, GetLastError());
        return;
    }
    const HANDLE file = Handle(handle_);
    // The piece begins where the file ends once the lock is held: a take-back cuts back to there
    // and never below, so that what other writers appended before it stays.
    const PieceLock lock(file, path_);
    LARGE_INTEGER start{};
    if (!GetFileSizeEx(file, &start) || !SetFilePointerEx(file, start, nullptr, FILE_BEGIN))
        Fail(path_, GetLastError());
    const char *data = bytes.constData();
    DWORD left = static_cast<DWORD>(bytes.size());
    while (left > 0) {
        DWORD done = 0;
        const BOOL written = WriteFile(file, data, left, &done, nullptr);
        if (!written || done == 0) {
            const DWORD error = written ? ERROR_DISK_FULL : GetLastError();
            if (SetFilePointerEx(file, start, nullptr, FILE_BEGIN))
                SetEndOfFile(file);
            Fail(path_, error);
        }
        data += done;
        left -= done;
    }
    size_ = start.QuadPart + bytes.size();
    if (sync_)
        sync_->Request();
}
