// Windows: straight to the standard handles, past the C library, whose handling of a console's
// code page differs from one runtime to the next.

#include "Console.h"

#include <windows.h>

namespace {

// A console takes escape sequences (the progress line's "erase to the end of the line") only
// when asked to; it is asked for the time of the write and left as it was.
bool WriteToConsole(HANDLE handle, DWORD mode, const QString &text) {
    const bool sequences = SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    const auto *characters = reinterpret_cast<const wchar_t *>(text.utf16());
    DWORD left = static_cast<DWORD>(text.size());
    bool written = true;
    while (written && left > 0) {
        DWORD done = 0;
        written = WriteConsoleW(handle, characters, left, &done, nullptr) && done > 0;
        characters += done;
        left -= done;
    }
    if (sequences)
        SetConsoleMode(handle, mode);
    return written;
}

// What Windows' console tools write to a file or a pipe: the console's code page, else the
// system's OEM one (a program started without a console); a character it lacks becomes '?'.
QByteArray InConsoleCodePage(const QString &text) {
    UINT page = GetConsoleOutputCP();
    if (page == 0)
        page = GetOEMCP();
    const auto *characters = reinterpret_cast<const wchar_t *>(text.utf16());
    const int length = static_cast<int>(text.size());
    QByteArray bytes(WideCharToMultiByte(page, 0, characters, length, nullptr, 0, nullptr, nullptr),
                     Qt::Uninitialized);
    WideCharToMultiByte(page, 0, characters, length, bytes.data(), static_cast<int>(bytes.size()),
                        nullptr, nullptr);
    return bytes;
}

bool WriteToFile(HANDLE handle, const QByteArray &bytes) {
    const char *data = bytes.constData();
    DWORD left = static_cast<DWORD>(bytes.size());
    while (left > 0) {
        DWORD done = 0;
        if (!WriteFile(handle, data, left, &done, nullptr) || done == 0)
            return false;
        data += done;
        left -= done;
    }
    return true;
}

HANDLE Handle(std::FILE *stream) {
    return GetStdHandle(stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

} // namespace

bool Print(std::FILE *stream, const QString &text) {
    std::fflush(stream);
    const HANDLE handle = Handle(stream);
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode))
        return WriteToConsole(handle, mode, text);
    return WriteToFile(handle, InConsoleCodePage(text));
}

bool PrintContents(std::FILE *stream, const QByteArray &bytes) {
    std::fflush(stream);
    const HANDLE handle = Handle(stream);
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode))
        return WriteToConsole(handle, mode, QString::fromUtf8(bytes));
    return WriteToFile(handle, bytes);
}

bool IsTerminal(std::FILE *stream) {
    DWORD mode = 0;
    return GetConsoleMode(Handle(stream), &mode);
}

// Asked and put back, as each write does.
bool ErasesLine(std::FILE *stream) {
    const HANDLE handle = Handle(stream);
    DWORD mode = 0;
    if (!GetConsoleMode(handle, &mode) ||
        !SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING))
        return false;
    SetConsoleMode(handle, mode);
    return true;
}
