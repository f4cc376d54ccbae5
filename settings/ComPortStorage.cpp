// The serial port's settings in an INI file.

#include "ComSettingsIni.h"
#include "Exception.h"
#include "IniFile.h"
#include "TComPort.h"

namespace {

const char StoreFailed[] = "Failed to store settings";
const char LoadFailed[] = "Failed to load settings";

void RequireIniFile(TStoreType type) {
    if (type == TStoreType::stRegistry)
        throw Exception(QStringLiteral("There is no registry on this system: the settings are "
                                       "kept in an INI file"));
}

} // namespace

void TComPort::StoreSettings(TStoreType type, const QString &path) {
    RequireIniFile(type);
    const QByteArray section = objectName().toUtf8();
    try {
        TIniFile(path).WriteStrings(section, ComSettingsEntries(settings_));
    } catch (const Exception &) {
        throw Exception(QLatin1String(StoreFailed));
    }
}

void TComPort::LoadSettings(TStoreType type, const QString &path) {
    RequireIniFile(type);
    try {
        const TComSettings loaded =
            ReadComSettings(TIniFile(path).Read(), objectName().toUtf8(), settings_);
        BeginUpdate();
        try {
            if (loaded.Port != settings_.Port)
                SetPort(loaded.Port, PortOrigin::SettingsFile);
            SetSettings(loaded);
        } catch (const Exception &) {
            EndUpdate();
            throw;
        }
        EndUpdate();
    } catch (const Exception &) {
        throw Exception(QLatin1String(LoadFailed));
    }
}
