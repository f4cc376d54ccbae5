#include "SystemPorts.h"

#include <QSerialPortInfo>
#include <algorithm>

// Linux: the terminal devices that Qt's serial-port scan finds.
QStringList SystemPortNames() {
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names << info.portName();
    std::sort(names.begin(), names.end(), PortComesBefore);
    return names;
}
