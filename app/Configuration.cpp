// The configuration file's handlers of the main window: saving and loading the port settings.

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
    ComPort1->StoreSettings(TStoreType::stIniFile, ConfigurationFile());
}

// "&Charger"
void TForm1::Charger1Click(QObject *) {
    ComPort1->LoadSettings(TStoreType::stIniFile, ConfigurationFile());
}
