/*
 * Keeps a port's settings in the INI section named after its object name. Saving writes all
 * entries in one call; loading overlays the file on the port's current settings and applies the
 * result between BeginUpdate and EndUpdate. Either way, an Exception on the way gives place to one
 * fixed message.
 */
#include "ComPortStorage.h"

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

void StoreSettings(const TComPort &port, TStoreType type, const QString &path) {
    RequireIniFile(type);
    const QByteArray section = port.objectName().toUtf8();
    try {
        TIniFile(path).WriteStrings(section, ComSettingsEntries(port.Settings()));
    } catch (const Exception &) {
        throw Exception(QLatin1String(StoreFailed));
    }
}

void LoadSettings(TComPort &port, TStoreType type, const QString &path) {
    // Stays outside the try, so that its own message is not replaced by LoadFailed.
    RequireIniFile(type);
    try {
        FileDoor::Writers writers = FileDoor::Writers::Others;
        const TComSettings loaded =
            ReadComSettings(TIniFile(path).ReadExisting(writers).value_or(IniDocument()),
                            port.objectName().toUtf8(), port.Settings());
        port.BeginUpdate();
        try {
            if (loaded.Port != port.Port())
                port.SetPort(loaded.Port, PortOriginOf(writers));
            port.SetSettings(loaded);
        } catch (const Exception &) {
            // Closes the BeginUpdate above on the failure path too, before the outer handler
            // changes the message.
            port.EndUpdate();
            throw;
        }
        port.EndUpdate();
    } catch (const Exception &) {
        throw Exception(QLatin1String(LoadFailed));
    }
}
