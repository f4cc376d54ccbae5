// Saves the port settings into an INI file over and over, alternating two sets that differ in
// every key, until it is killed. Usage: config_saver <file>.

#include "ComSettings.h"
#include "TComPort.h"

#include <QCoreApplication>

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    TComPort port;
    port.setObjectName("ComPort1");
    TComSettings other = port.Settings();
    other.BaudRate = TBaudRate::br9600;
    other.StopBits = TStopBits::sbTwoStopBits;
    other.DataBits = TDataBits::dbSeven;
    other.Parity = TParityBits::prEven;
    other.FlowControl.SetKind(TFlowControl::fcHardware);
    const TComSettings sets[] = {port.Settings(), other};
    const QString names[] = {"COM1", "/dev/ttyUSB0"};
    for (unsigned n = 0;; ++n) {
        port.SetSettings(sets[n % 2]);
        port.SetPort(names[n % 2]);
        port.StoreSettings(TStoreType::stIniFile, QString::fromLocal8Bit(argv[1]));
    }
}
