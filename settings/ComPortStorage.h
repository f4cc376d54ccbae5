#pragma once

#include <QString>

class TComPort;

// Where StoreSettings and LoadSettings keep the settings. There is no registry on this system:
// only INI files are supported.
enum class TStoreType { stRegistry, stIniFile };

// The port's basic settings in the section named after the component (its object name) of the
// INI file `path`: port, baud rate, custom rate, stop bits, data bits, parity and flow control.
// Saving leaves the port alone and replaces the file once, with all the keys; a failed save
// leaves the file as it was. Loading applies the settings to an open port once, at the end, but
// reopens it at once under a new name; a missing file, section or key is no failure. A port name
// that the file changes is the file's (see PortOrigin); the same name stays whoever's it was.
// Failures raise "Failed to store settings" and "Failed to load settings".
void StoreSettings(const TComPort &port, TStoreType type, const QString &path);
void LoadSettings(TComPort &port, TStoreType type, const QString &path);
