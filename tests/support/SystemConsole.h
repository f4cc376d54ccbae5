#pragma once

// The machine's console, as the kernel lists it, for the tests of what a settings file may name.

#include <QFile>
#include <QString>

// The device of the first console that /proc/consoles lists ("/dev/ttyS0" when the kernel was
// started with console=ttyS0), found by its numbers; empty when there is none with a node in /dev.
inline QString ConsoleDevice() {
    QFile consoles("/proc/consoles");
    if (!consoles.open(QIODevice::ReadOnly))
        return {};
    const QByteArray numbers = consoles.readLine().simplified().split(' ').constLast();
    QFile event("/sys/dev/char/" + QString::fromLatin1(numbers) + "/uevent");
    if (numbers.isEmpty() || !event.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : event.readAll().split('\n'))
        if (line.startsWith("DEVNAME=") && QFile::exists("/dev/" + line.mid(8)))
            return "/dev/" + QString::fromLatin1(line.mid(8));
    return {};
}
