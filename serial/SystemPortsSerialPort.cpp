#include "SystemPorts.h"

#include <QSerialPortInfo>

// Linux: the terminal devices that Qt's serial-port scan finds, sorted alphabetically.
QStringList SystemPortNames() {
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names << info.portName();
    names.sort();
    return names;
}
