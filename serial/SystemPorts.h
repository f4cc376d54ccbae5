#pragma once

#include <QStringList>

// The serial ports that the system reports, by the names under which they open, as the settings
// dialog lists them. Raises the serial layer's "Registry error" when the system's list cannot
// be read. Each system has its own, chosen when the program is built.
QStringList SystemPortNames();
