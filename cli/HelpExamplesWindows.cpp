#include "HelpExamples.h"

QString PortExample() {
    return QStringLiteral("COM3");
}

// Windows has no stable names beside its COM ports.
QString PortsHelp() {
    return QStringLiteral("liste les ports série du système, comme la boîte « Setup »");
}
