/*
 * Translates port settings to INI text and back, with the same name lists in both directions.
 * Reading overwrites a copy of the current settings field by field: for a named setting, an absent
 * key supplies the current value's own name, which then goes through the same lookup as text from
 * the file. Integers go through a strict parser that gives nothing rather than a partial number.
 */
#include "ComSettingsIni.h"

#include <QStringDecoder>
#include <algorithm>
#include <limits>

namespace {

const int FallbackBaudRate = 9600;

// The index of the name that matches `text` ignoring case, or `fallback`.
template <typename Enum> Enum Named(const QStringList &names, const QString &text, Enum fallback) {
    const int index = IndexOfName(names, text);
    // The cast relies on each name list following the order of its enum's values, counted from 0.
    return index < 0 ? fallback : static_cast<Enum>(index);
}

} // namespace

QList<std::pair<QByteArray, QByteArray>> ComSettingsEntries(const TComSettings &settings) {
    QList<std::pair<QByteArray, QByteArray>> entries;
    entries.append({"Port", settings.Port.toUtf8()});
    entries.append({"BaudRate", NameOf(BaudRateNames(), settings.BaudRate).toUtf8()});
    // Reading looks for this key only when the rate is brCustom, so it is written only then.
    if (settings.BaudRate == TBaudRate::brCustom)
        entries.append({"CustomBaudRate", QByteArray::number(settings.CustomBaudRate)});
    entries.append({"StopBits", NameOf(StopBitsNames(), settings.StopBits).toUtf8()});
    entries.append({"DataBits", NameOf(DataBitsNames(), settings.DataBits).toUtf8()});
    entries.append({"Parity", NameOf(ParityNames(), settings.Parity).toUtf8()});
    entries.append(
        {"FlowControl", NameOf(FlowControlNames(), settings.FlowControl.Kind()).toUtf8()});
    return entries;
}

PortOrigin PortOriginOf(FileDoor::Writers writers) {
    return writers == FileDoor::Writers::OwnOnly ? PortOrigin::OwnSettingsFile
                                                 : PortOrigin::SharedSettingsFile;
}

TComSettings ReadComSettings(const IniDocument &file, QByteArrayView section,
                             const TComSettings &current) {
    // A key line without "=" has no value and counts as absent, while "Port=" gives an empty text
    // that replaces the current name.
    const auto text = [&](const char *key, const QString &absent) {
        const std::optional<QByteArray> value = file.Value(section, key);
        if (!value)
            return absent;
        // Taken as it stands: fromUtf8 would drop a byte-order mark that opens the value, and
        // the blanks beside it would come back on the next save.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                           QStringConverter::Flag::Stateless);
        return QString(decoder(*value));
    };
    // Whatever has no key below passes through unchanged in this copy.
    TComSettings loaded = current;
    loaded.Port = text("Port", current.Port);
    loaded.BaudRate =
        Named(BaudRateNames(), text("BaudRate", NameOf(BaudRateNames(), current.BaudRate)),
              TBaudRate::br9600);
    if (loaded.BaudRate == TBaudRate::brCustom)
        loaded.CustomBaudRate =
            ParseIniInteger(text("CustomBaudRate", QString::number(FallbackBaudRate)))
                .value_or(FallbackBaudRate);
    loaded.StopBits =
        Named(StopBitsNames(), text("StopBits", NameOf(StopBitsNames(), current.StopBits)),
              TStopBits::sbOneStopBit);
    loaded.DataBits =
        Named(DataBitsNames(), text("DataBits", NameOf(DataBitsNames(), current.DataBits)),
              TDataBits::dbEight);
    loaded.Parity = Named(ParityNames(), text("Parity", NameOf(ParityNames(), current.Parity)),
                          TParityBits::prNone);
    // "Custom", like a name that matches nothing, leaves the flow-control settings as they are.
    loaded.FlowControl.SetKind(
        Named(FlowControlNames(),
              text("FlowControl", NameOf(FlowControlNames(), current.FlowControl.Kind())),
              TFlowControl::fcCustom));
    return loaded;
}

std::optional<int> ParseIniInteger(const QString &text) {
    QStringView digits(text);
    bool negative = false;
    // The sign comes off before the prefix: "-0x10" leaves "10" in base 16 and gives -16, while
    // "0x-10" fails the digit check.
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        negative = digits.front() == QLatin1Char('-');
        digits = digits.mid(1);
    }
    int base = 10;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits = digits.mid(2);
    } else if (digits.startsWith(QLatin1Char('$'))) {
        base = 16;
        digits = digits.mid(1);
    }
    // Digits only: no second sign, no blanks, no prefix of another base.
    const auto isDigit = [base](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') ||
               (base == 16 && ((u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')));
    };
    // The empty case needs its own test, because all_of is true for no digits: a lone "-", "$" or
    // "0x" is refused here.
    const bool wellFormed = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), isDigit);
    if (!wellFormed || digits.size() > 16)
        return std::nullopt;
    bool ok = false;
    // Read in 64 bits so that the range check sees the real number: "-2147483648" passes although
    // its magnitude exceeds an int, and "0xFFFFFFFF" is 4294967295, refused rather than wrapped to
    // -1. Sixteen hexadecimal digits can still overflow, which clears ok.
    const qlonglong magnitude = digits.toLongLong(&ok, base);
    const qlonglong value = negative ? -magnitude : magnitude;
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}
