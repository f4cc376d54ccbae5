#include "SystemPorts.h"

#include "EComPort.h"

#include <algorithm>
#include <windows.h>

// Windows: the system's serial-port map, one value a port whose data is the port's name. A
// system without any serial port has no map at all: that is an empty list.
QStringList SystemPortNames() {
    HKEY key = nullptr;
    LSTATUS status =
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key);
    if (status == ERROR_FILE_NOT_FOUND)
        return {};
    if (status != ERROR_SUCCESS)
        RaiseComError(ComError::RegistryError, static_cast<int>(status));
    QStringList names;
    for (DWORD index = 0;; ++index) {
        wchar_t value[256];
        DWORD valueLength = std::size(value);
        wchar_t data[256] = {};
        DWORD dataSize = sizeof data - sizeof(wchar_t);
        DWORD type = 0;
        status = RegEnumValueW(key, index, value, &valueLength, nullptr, &type,
                               reinterpret_cast<BYTE *>(data), &dataSize);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS) {
            RegCloseKey(key);
            RaiseComError(ComError::RegistryError, static_cast<int>(status));
        }
        if (type == REG_SZ)
            names << QString::fromWCharArray(data).trimmed();
    }
    RegCloseKey(key);
    // Two devices may claim one name; the list offers it once.
    std::sort(names.begin(), names.end(), PortComesBefore);
    names.erase(std::unique(names.begin(), names.end(),
                            [](const QString &a, const QString &b) {
                                return a.compare(b, Qt::CaseInsensitive) == 0;
                            }),
                names.end());
    return names;
}
