/*
 * Writes text in the local 8-bit encoding and flushes it; either step failing gives false.
 */
#include "Console.h"

bool Print(std::FILE *stream, const QString &text) {
    const bool written = std::fputs(text.toLocal8Bit().constData(), stream) >= 0;
    return std::fflush(stream) == 0 && written;
}
