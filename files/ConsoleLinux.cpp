/*
 * Writes through C streams, converting only Print's text to the locale's encoding.
 */
#include "Console.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

bool Print(std::FILE *stream, const QString &text) {
    return PrintContents(stream, text.toLocal8Bit());
}

bool PrintContents(std::FILE *stream, const QByteArray &bytes) {
    const bool written = std::fwrite(bytes.constData(), 1, bytes.size(), stream) ==
                         static_cast<std::size_t>(bytes.size());
    // Flushes even after a short write; buffered bytes may fail only here, so both results count.
    return std::fflush(stream) == 0 && written;
}

bool IsTerminal(std::FILE *stream) {
    return isatty(fileno(stream)) == 1;
}

bool ErasesLine(std::FILE *stream) {
    const char *terminal = std::getenv("TERM");
    // TERM may be unset, hence the null test before strcmp.
    return IsTerminal(stream) && terminal && std::strcmp(terminal, "dumb") != 0;
}
