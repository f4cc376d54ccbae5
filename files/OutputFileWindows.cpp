// Windows: the file through its HANDLE, opened by the door, taken back with SetEndOfFile and
// sent to the disk with FlushFileBuffers; the standard output as the program's other texts go,
// as characters to a console.

#include "OutputFile.h"

#include "Console.h"
#include "Exception.h"
#include "SystemError.h"

#include <windows.h>

namespace {

[[noreturn]] void Fail(const QString &path, DWORD error) {
    throw Exception(QStringLiteral("%1 : %2").arg(path, SystemErrorText(static_cast<int>(error))));
}

HANDLE Handle(qintptr handle) {
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

OutputFile::OutputFile(const QString &path, WriteMode mode, bool synced)
    : path_(path), synced_(synced) {
    if (path == QLatin1String("-"))
        return;
    handle_ = FileDoor::OpenForWriting(path, mode);
    own_ = true;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(Handle(handle_), &size)) {
        const DWORD error = GetLastError();
        CloseHandle(Handle(handle_));
        Fail(path, error);
    }
    size_ = size.QuadPart;
}

OutputFile::~OutputFile() {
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
    LARGE_INTEGER end{};
    end.QuadPart = size_;
    if (!SetFilePointerEx(file, end, nullptr, FILE_BEGIN))
        Fail(path_, GetLastError());
    const char *data = bytes.constData();
    DWORD left = static_cast<DWORD>(bytes.size());
    while (left > 0) {
        DWORD done = 0;
        const BOOL written = WriteFile(file, data, left, &done, nullptr);
        if (!written || done == 0) {
            const DWORD error = written ? ERROR_DISK_FULL : GetLastError();
            LARGE_INTEGER whole{};
            whole.QuadPart = size_;
            if (SetFilePointerEx(file, whole, nullptr, FILE_BEGIN))
                SetEndOfFile(file);
            Fail(path_, error);
        }
        data += done;
        left -= done;
    }
    size_ += bytes.size();
    if (synced_)
        FlushFileBuffers(file);
}
