#pragma once

#include "ComSettings.h"
#include "FileDoor.h"
#include "IniDocument.h"

#include <QByteArray>
#include <QList>
#include <optional>
#include <utility>

// The port settings as keys of an INI section, in the order in which they are written.
QList<std::pair<QByteArray, QByteArray>> ComSettingsEntries(const TComSettings &settings);

// The settings that a section of an INI file gives, starting from `current`: a missing key keeps
// the current value, a value that matches no name takes its key's fallback. Pure: reads nothing
// but its arguments.
TComSettings ReadComSettings(const IniDocument &file, QByteArrayView section,
                             const TComSettings &current);

// Who named a port read from a settings file that `writers` could have written (PortOrigin).
PortOrigin PortOriginOf(FileDoor::Writers writers);

// A 32-bit integer written in decimal, or in hexadecimal after 0x or $, with an optional sign.
std::optional<int> ParseIniInteger(const QString &text);
