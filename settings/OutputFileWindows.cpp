// Windows: the file through its HANDLE, taken back with SetEndOfFile and sent to the disk with
// FlushFileBuffers; the standard output as the program's other texts go.

#include "OutputFile.h"

#include "Console.h"
#include "Exception.h"

#include <windows.h>

namespace {

[[noreturn]] void Fail(const QString &path, DWORD error) {
    throw Exception(QStringLiteral("%1 : %2").arg(path, qt_error_string(static_cast<int>(error))));
}

HANDLE Handle(qintptr handle) {
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

OutputFile::OutputFile(const QString &path, WriteMode mode, bool synced)
    : path_(path), synced_(synced) {
    // No handle is opened for the standard output: only the end of this constructor sets own_, by
    // which Append chooses between printing and writing, and Read returns nothing.
    if (path == QLatin1String("-"))
        return;
    // Opened before it is emptied, so that what it is decides: a device (COM1, NUL, a pipe)
    // is closed again untouched.
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()),
                                    GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    mode == WriteMode::CreateNew ? CREATE_NEW : OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Fail(path, GetLastError());
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        throw Exception(QStringLiteral("%1 : ce n'est pas un fichier").arg(path));
    }
    LARGE_INTEGER size{};
    // A file just opened stands at offset 0, so SetEndOfFile empties it and `size` stays 0. The
    // other modes keep what the file holds and take its length, where Append goes on.
    const BOOL known = mode == WriteMode::Replace ? SetEndOfFile(file) : GetFileSizeEx(file, &size);
    if (!known) {
        // Read before CloseHandle, which may change the last error.
        const DWORD error = GetLastError();
        CloseHandle(file);
        Fail(path, error);
    }
    handle_ = reinterpret_cast<qintptr>(file);
    // A constructor that throws runs no destructor, which is why each failure above closes the
    // handle itself.
    own_ = true;
    size_ = size.QuadPart;
}

OutputFile::~OutputFile() {
    if (own_)
        CloseHandle(Handle(handle_));
}

QByteArray OutputFile::Read(long long offset, qsizetype count) const {
    QByteArray bytes(count, '\0');
    // Gives ReadFile its offset in two halves: 0x100000005 becomes Offset 5 and OffsetHigh 1. The
    // read still moves the file pointer, so Append seeks before it writes.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD done = 0;
    if (!own_ || !ReadFile(Handle(handle_), bytes.data(), static_cast<DWORD>(count), &done, &at))
        done = 0;
    // Near the end of the file the result is shorter than `count`; a failed read gives an empty
    // array, not an exception.
    bytes.resize(done);
    return bytes;
}

void OutputFile::Append(const QByteArray &bytes) {
    if (!own_) {
        if (!Print(stdout, QString::fromUtf8(bytes)))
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
            // A write that succeeds without taking a byte sets no error, so a full disk is
            // reported; going on would loop for ever.
            const DWORD error = written ? ERROR_DISK_FULL : GetLastError();
            // Cuts off what this call wrote: with size_ at 100 and 30 of 50 bytes written, the
            // file goes back to 100. size_ moves only after the last byte.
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
    FlushFileBuffers(file);
}
