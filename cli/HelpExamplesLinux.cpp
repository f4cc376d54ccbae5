/*
 * Supplies the help texts that name serial ports as Linux names them.
 */
#include "HelpExamples.h"

QString PortExample() {
    return QStringLiteral("/dev/ttyUSB0");
}

QString PortsHelp() {
    return QStringLiteral("liste les ports série du système, comme la boîte « Setup », avec "
                          "leurs noms stables /dev/serial/by-id/…");
}
