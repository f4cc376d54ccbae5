#pragma once

#include <QStringList>

// The serial ports that the system reports, by the names under which they open, in the order of
// PortComesBefore, as the settings dialog lists them. Raises the serial layer's "Registry error" when the system's list cannot
// be read. Each system has its own, chosen when the program is built.
QStringList SystemPortNames();

// "COM2" before "COM10", "ttyUSB2" before "ttyUSB10": the name's letters, regardless of case,
// then its number.
bool PortComesBefore(const QString &a, const QString &b);
