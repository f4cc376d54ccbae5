#pragma once

#include <QString>

// What the door's part common to both systems (FileDoor.cpp) takes from each system's own
// (FileDoorLinux.cpp, FileDoorWindows.cpp).
namespace FileDoor {

// Raises the error of a file that is not at `path`: "FICHIER : ouverture impossible : " and the
// system's own words for a missing file.
[[noreturn]] void FailMissing(const QString &path);

} // namespace FileDoor
