// A second program that opens a serial port, so that tests can check the device's exclusive
// use across processes. Usage: port_opener <device> <hold-ms>. Prints "opened" or the open
// error's message, then the time the open took in ms; an opened port is held for <hold-ms>.

#include "EComPort.h"
#include "TComPort.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    if (argc != 3)
        return 2;
    TComPort port;
    port.SetPort(QString::fromLocal8Bit(argv[1]));
    QElapsedTimer clock;
    clock.start();
    QString outcome = QStringLiteral("opened");
    try {
        port.Open();
    } catch (const EComPort &error) {
        outcome = error.Message();
    }
    std::printf("%s\n%lld\n", qPrintable(outcome), static_cast<long long>(clock.elapsed()));
    std::fflush(stdout);
    if (port.Connected())
        QThread::msleep(QByteArray(argv[2]).toULong());
    return 0;
}
