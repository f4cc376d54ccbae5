#pragma once

#include <QString>

// The files that the program writes beside the settings file: the journal of the line and the
// CSV of a series. Each system's settings-file code opens them (IniFile.cpp, IniFileWindows.cpp).
//
// On Linux they follow the settings file's rule for symbolic links, at every name of the path:
// a link is followed only when it belongs to the account running the program or to root, so
// that another account's link, in the system's temporary folder or any folder it may write,
// cannot turn the program against a file of its own choosing. Whatever stands at the name is
// opened without blocking: a named pipe without a reader is an error at once. A regular file
// that has other names is refused in a folder that other accounts may write (it may be someone
// else's file, linked there), and an existing file is never emptied in place.
enum class WriteMode {
    CreateNew, // a new file; anything already at the name is refused
    Append,    // written after what the file holds, which may be read; created when missing
    Replace,   // a new, empty file takes the name; the old file itself is left as it was
};

// Opens `path` for writing as `mode` says and returns its descriptor, in blocking mode, for the
// caller to close. Raises Exception.
int OpenForWriting(const QString &path, WriteMode mode);

// Whether `path` ("-": the standard output) names the regular file open at `fd`: the same
// file, whatever names lead to it (on Windows, the same volume and file index). False for an
// empty path, one that names nothing, and devices such as /dev/null or NUL.
bool SameFile(const QString &path, int fd);
