#pragma once

#include <QString>

// The system's own words for its error number `error` (errno on Linux, GetLastError() on
// Windows), in the user's language, as the program's messages give them after what failed:
// "COM5 : le port ne répond plus : Accès refusé". Without a final full stop or line end. Each
// system defines it in a file of its own: strerror under the user's locale on Linux,
// FormatMessageW in the user's display language on Windows.
QString SystemErrorText(int error);
