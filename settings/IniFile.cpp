/*
 * Turns the bytes that the door reads into an IniDocument and, for a save, parses, edits and
 * serializes them inside one call of the door. Loads and saves pass it the same size limit and the
 * same refusal text.
 */
#include "IniFile.h"

#include "Exception.h"
#include "FileDoor.h"

namespace {

QString TooLarge() {
    return QStringLiteral("trop grand pour un fichier de configuration");
}

} // namespace

std::optional<IniDocument> TIniFile::ReadExisting() const {
    FileDoor::Writers writers = FileDoor::Writers::Others;
    return ReadExisting(writers);
}

std::optional<IniDocument> TIniFile::ReadExisting(FileDoor::Writers &writers) const {
    const std::optional<QByteArray> bytes =
        FileDoor::ReadExisting(path_, MaxBytes, TooLarge(), writers);
    if (!bytes)
        return std::nullopt;
    return IniDocument::Parse(*bytes);
}

void TIniFile::Update(const std::function<void(IniDocument &)> &edit) {
    // The edit is made on the bytes handed over here, not on a document that the caller read
    // earlier, so a key changed in between is kept.
    FileDoor::Update(path_, MaxBytes, TooLarge(), [&](const QByteArray &old) {
        IniDocument document = IniDocument::Parse(old);
        edit(document);
        return document.Serialize();
    });
}

void TIniFile::WriteStrings(const QByteArray &section, const Entries &entries) {
    const auto storable = [](const QByteArray &text) {
        return !text.contains('\n') && !text.contains('\r') && !text.contains('\0');
    };
    // Every entry is checked before Update is called, so a bad one raises with none of them set. A
    // line end inside a value would start a line that a later load could take for a key or a
    // section.
    for (const auto &[key, value] : entries)
        if (!storable(section) || !storable(key) || !storable(value))
            throw Exception(QStringLiteral("A line end or a NUL cannot be stored in an INI file"));
    Update([&](IniDocument &document) {
        for (const auto &[key, value] : entries)
            document.SetValue(section, key, value);
    });
}
