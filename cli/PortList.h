#pragma once

#include <QString>
#include <QStringList>

// The system's serial ports as the Setup dialog lists them, one a line, each followed by the
// stable names in `aliasFolder` (on Linux /dev/serial/by-id) that lead to it, separated by tabs.
// A stable name whose device the list lacks adds a line for that device. Raises EComPort when
// the system's list cannot be read.
QStringList PortList(const QString &aliasFolder);
