#include "PortList.h"

#include "SystemPorts.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

namespace {

// The device a name of the list opens, as the line finds it: "ttyUSB0" is /dev/ttyUSB0.
QString Device(const QString &name) {
    return QFileInfo(name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name)
        .canonicalFilePath();
}

} // namespace

QStringList PortList(const QString &aliasFolder) {
    // Each device's stable names, by the device they lead to.
    QMap<QString, QStringList> aliases;
    const QDir folder(aliasFolder);
    for (const QFileInfo &link : folder.entryInfoList(QDir::System | QDir::Files, QDir::Name)) {
        const QString device = link.canonicalFilePath();
        if (!device.isEmpty())
            aliases[device] << link.absoluteFilePath();
    }
    QStringList lines;
    for (const QString &name : SystemPortNames())
        lines << (QStringList{name} + aliases.take(Device(name))).join(QLatin1Char('\t'));
    for (auto left = aliases.cbegin(); left != aliases.cend(); ++left)
        lines << (QStringList{left.key()} + left.value()).join(QLatin1Char('\t'));
    return lines;
}
