// Windows: the file through its HANDLE, taken back with SetEndOfFile and sent to the disk with
// FlushFileBuffers; the standard output as the program's other texts go.

#include "SyncedFile.h"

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

SyncedFile::SyncedFile(const QString &path) : path_(path) {
    if (path == QLatin1String("-"))
        return;
    // Opened before it is emptied, so that what it is decides: a device (COM1, NUL, a pipe)
    // is closed again untouched.
    const HANDLE file =
        CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), GENERIC_WRITE, FILE_SHARE_READ,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Fail(path, GetLastError());
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        throw Exception(QStringLiteral("%1 : ce n'est pas un fichier").arg(path));
    }
    if (!SetEndOfFile(file)) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        Fail(path, error);
    }
    handle_ = reinterpret_cast<qintptr>(file);
    own_ = true;
}

SyncedFile::~SyncedFile() {
    if (own_)
        CloseHandle(Handle(handle_));
}

void SyncedFile::Append(const QByteArray &bytes) {
    if (!own_) {
        if (!Print(stdout, QString::fromUtf8(bytes)))
            Fail(path_, GetLastError());
        return;
    }
    const HANDLE file = Handle(handle_);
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
    FlushFileBuffers(file);
}
