// Fuzz target for the configuration file's loader: any bytes parse; parsing what was
// serialised gives the same text; and load, save, load changes nothing.

#include "ComSettingsIni.h"
#include "IniDocument.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool SameSettings(const TComSettings &a, const TComSettings &b) {
    return a.Port == b.Port && a.BaudRate == b.BaudRate &&
           (a.BaudRate != TBaudRate::brCustom || a.CustomBaudRate == b.CustomBaudRate) &&
           a.DataBits == b.DataBits && a.StopBits == b.StopBits && a.Parity == b.Parity &&
           a.FlowControl == b.FlowControl;
}

// What a save writes, as StoreSettings writes it: every key at once, or nothing when
// the file's writer refuses a value.
IniDocument Saved(IniDocument document, const TComSettings &settings) {
    const auto entries = ComSettingsEntries(settings);
    for (const auto &[key, value] : entries)
        if (value.contains('\0') || value.contains('\r') || value.contains('\n'))
            return document;
    for (const auto &[key, value] : entries)
        document.SetValue("ComPort1", key, value);
    return document;
}

void Check(bool holds) {
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const IniDocument file = IniDocument::Parse(bytes);
    const QByteArray text = file.Serialize();
    Check(IniDocument::Parse(text).Serialize() == text);

    const TComSettings loaded = ReadComSettings(file, "ComPort1", TComSettings{});
    const IniDocument saved = IniDocument::Parse(Saved(file, loaded).Serialize());
    const TComSettings reloaded = ReadComSettings(saved, "ComPort1", TComSettings{});
    Check(SameSettings(loaded, reloaded));
    // A second save of what was loaded back leaves the file as it was.
    Check(Saved(saved, reloaded).Serialize() == saved.Serialize());
    return 0;
}
