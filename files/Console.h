#pragma once

#include <QString>
#include <cstdio>

// The program's texts on its standard output or error, each whole and at once. On Windows a
// console is given the text in UTF-16, since its code page would mangle the accents; a file or a
// pipe gets it in the console's code page, as Windows' own tools write, so that `findstr` and
// `more` read it. Linux writes the locale's encoding. Returns false when the text could not be
// written whole.
bool Print(std::FILE *stream, const QString &text);
// The contents of a file sent to the standard output or error instead (a CSV file named "-"):
// its bytes as they are, but on a Windows console the UTF-8 text they hold.
bool PrintContents(std::FILE *stream, const QByteArray &bytes);
// Whether `stream` is a terminal: a Linux terminal, or a Windows console.
bool IsTerminal(std::FILE *stream);
// Whether that terminal takes "erase to the end of the line" (ESC [ K): any Linux terminal but a
// dumb one; a Windows console only where it takes escape sequences (Windows 10 and later).
bool ErasesLine(std::FILE *stream);
