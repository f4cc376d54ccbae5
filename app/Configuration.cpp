// The configuration file's handlers of the main window: saving and loading the port settings.

#include "ComPortStorage.h"
#include "ConfigurationFile.h"
#include "TComPort.h"
#include "Unit1.h"

#include <QAction>

void TForm1::WireConfiguration() {
    On(Sauvegarderconfiguration1, &QAction::triggered, &TForm1::Sauvegarderconfiguration1Click);
    On(Charger1, &QAction::triggered, &TForm1::Charger1Click);
}

// "&Sauvegarder"
void TForm1::Sauvegarderconfiguration1Click(QObject *) {
    StoreSettings(*ComPort1, TStoreType::stIniFile, ConfigurationFile());
}

// "&Charger"
void TForm1::Charger1Click(QObject *) {
    LoadSettings(*ComPort1, TStoreType::stIniFile, ConfigurationFile());
}
