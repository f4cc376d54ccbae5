// Saves the port settings into an INI file over and over, alternating two sets that differ in
// every key, until it is killed. Usage: config_saver <file>.

#include "ComPortStorage.h"
#include "SaverSettings.h"
#include "TComPort.h"

#include <QCoreApplication>

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    TComPort port;
    port.setObjectName("ComPort1");
    const auto sets = SaverSettings();
    for (unsigned n = 0;; ++n) {
        port.SetSettings(sets[n % 2]);
        port.SetPort(sets[n % 2].Port);
        StoreSettings(port, TStoreType::stIniFile, QString::fromLocal8Bit(argv[1]));
    }
}
