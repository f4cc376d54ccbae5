#pragma once

#include <QString>
#include <cstdio>

// The program's texts on its standard output or error, each whole and at once. On Windows a
// console is given the text in UTF-16, since its code page would mangle the accents; a file or
// a pipe gets UTF-8, as on Linux. Returns false when the text could not be written whole.
bool Print(std::FILE *stream, const QString &text);
