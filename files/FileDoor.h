#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

// The one way in and out for the user's files: the settings file, the CSV of a series, the
// journal of the line, a chart and the CSV it is drawn from. Each system has its own
// (FileDoorLinux.cpp, FileDoorWindows.cpp), beside a part they share (FileDoor.cpp); nothing else
// opens a file of the user. How it works:
//
// - Names. A path is walked one name at a time, each judged through one descriptor of it and
//   never looked up twice, so that renaming names meanwhile leads nowhere else. A symbolic link,
//   at the path or in any folder of it, is followed only when it belongs to the account running
//   the program or to root: another account's link could turn the program against a file of
//   that account's choosing. Folders are never created.
// - Whose file. In a folder that other accounts may write (group- or world-writable, sticky or
//   not), a regular file of another account (neither the one running the program, nor root, nor
//   the folder's owner) may have been put at the name by someone else than its owner: it is
//   neither read, appended to nor replaced as data (CSV, journal, chart, graphique's input), and
//   the error names it and its owner, as the kernel's protected_regular does in sticky folders.
//   It is judged on the status of the very node that is opened. The shared settings file stays
//   the members' to save in turn: a save carries over the old file's lines only when the folder's
//   group could already read them; otherwise it starts from an empty document, so that nothing
//   private ever comes out readable.
// - Reading. Only a regular file is read, opened without blocking and only as the very file that
//   was judged (never a device or a pipe put there meanwhile), up to a bound; not one that other
//   names lead to in a folder that other accounts may write (it may be someone else's file).
// - Replacing. A new file is written beside the old one under a short temporary name, flushed to
//   disk and renamed over it in one step: a reader sees the old file or the new one. Only a
//   regular file is replaced; a link that may be followed stays, and the file it leads to is
//   replaced in its own folder. Savers in one folder take turns, and whoever holds the turn
//   removes the temporary files of killed saves. In a folder that its group may write, every
//   save leaves the same file: the saver's, the folder's group, 0664 less what the umask takes
//   from others. Elsewhere the new file keeps the old one's owner and mode, less special bits,
//   and a file without write permission is refused.
// - Writing in pieces (OutputFile). Opening never waits: a named pipe without a reader is an
//   error at once. A regular file with other names is refused in a folder that others may
//   write, and an existing file is never emptied in place. Each piece of a regular file is
//   written under a lock on the file (OFD lock; LockFileEx), waited for a bounded time, after
//   whatever the file holds by then; a piece that cannot be written whole is taken back, never
//   below where it began, so that other programs appending to the same file keep their pieces
//   and theirs and ours interleave whole. A write that waits on a pipe ends when StopWhen's check
//   says so.
// - Shown. Every name that reaches a message (a path, a port) goes through Shown (Legible.h).
// - Identity. Two names are the same file when they lead, through the same rules, to the same
//   file, or to the same name in the same folder for a file that does not exist yet.
// - Errors raise Exception, "FICHIER : raison : the system's own words" (in the user's language
//   where the system has them), and leave the file as it was, with no temporary file behind.
// - Windows: only disk files are read or written (never NUL, COM1 or a pipe); identity is the
//   volume and file index; links are the system's, and whose file it is the system's access
//   lists say. The settings file at the root of C:, where a
//   standard user may change it but add no file beside it, is written in place.

// How OutputFile opens a file.
enum class WriteMode {
    CreateNew, // a new file; anything already at the name is refused
    Append,    // written after what the file holds, which may be read; created when missing
    Replace,   // a new, empty file takes the name; the old file itself is left as it was
};

namespace FileDoor {

// The bytes of the regular file at `path`, at most `maxBytes` (a larger one is refused, with
// `tooLarge` as the reason). Nothing when no file stands there.
std::optional<QByteArray> ReadExisting(const QString &path, qint64 maxBytes,
                                       const QString &tooLarge);
// The same, a missing file being an error.
QByteArray ReadFile(const QString &path, qint64 maxBytes, const QString &tooLarge);
// The same file handed to `piece` a piece at a time as it is read, so that what reads it need
// not hold it whole. What `piece` raises ends the reading.
void ReadPieces(const QString &path, qint64 maxBytes, const QString &tooLarge,
                const std::function<void(QByteArrayView)> &piece);

// Replaces the file at `path` with what `edit` makes of what it holds (empty when there is no
// file, when other names lead to it in a shared folder, or when the folder's group, whose file
// the new one is, could not read it). The
// file is read and replaced while the saver holds its folder's turn. Neither it nor the result
// may exceed `maxBytes`.
void Update(const QString &path, qint64 maxBytes, const QString &tooLarge,
            const std::function<QByteArray(const QByteArray &)> &edit);
// Replaces the file at `path` with `bytes`, without reading it.
void Replace(const QString &path, const QByteArray &bytes);

// What a name leads to, for telling two names of one file: nothing for a device, the standard
// output when it is not a file, and a name whose folder is missing. Raises as opening would.
struct Identity {
    quint64 volume = 0;
    quint64 index = 0;
    QByteArray name; // a file not yet there: its name in the folder given by volume and index
    bool operator==(const Identity &) const = default;
};
std::optional<Identity> Identify(const QString &path); // "-": the standard output

// Opens `path` for OutputFile: a file descriptor on Linux, a HANDLE on Windows, for the caller
// to close.
qintptr OpenForWriting(const QString &path, WriteMode mode);

// Tells a write waiting on a pipe to give up: `stopped` is called at least once a second while
// it waits (from the thread that writes), and a nonzero answer ends the write.
void StopWhen(int (*stopped)());
int Stopped();

// Makes a closed pipe and a file-size limit errors of the write that meets them, handled as a
// full disk is, rather than signals that end the program with half a piece written. Each
// program calls it at start.
void ErrorsNotSignals();

} // namespace FileDoor
