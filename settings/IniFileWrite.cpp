#include "IniFile.h"

#include "Exception.h"

// The same on every system; each system reads and replaces the file in a file of its own.
void TIniFile::WriteStrings(const QByteArray &section, const Entries &entries) {
    const auto storable = [](const QByteArray &text) {
        return !text.contains('\n') && !text.contains('\r') && !text.contains('\0');
    };
    for (const auto &[key, value] : entries)
        if (!storable(section) || !storable(key) || !storable(value))
            throw Exception(QStringLiteral("A line end or a NUL cannot be stored in an INI file"));
    Update([&](IniDocument &document) {
        for (const auto &[key, value] : entries)
            document.SetValue(section, key, value);
    });
}
