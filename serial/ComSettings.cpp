/*
 * Ties the line settings' enumerations to their names and numbers, and judges whether frames,
 * flow-control combinations and COM port names are acceptable. An enumerator's value is its index
 * in the matching name list, so lookups by name, lookups by value and baud rates all rest on the
 * two orders agreeing.
 */
#include "ComSettings.h"

#include <QRegularExpression>

// All four flags must fit a named combination: CTS without the RTS handshake, for instance, gives
// fcCustom.
TFlowControl TComFlowControl::Kind() const {
    if (OutCTSFlow && ControlRTSHandshake && !XonXoffOut && !XonXoffIn)
        return TFlowControl::fcHardware;
    if (!OutCTSFlow && !ControlRTSHandshake && XonXoffOut && XonXoffIn)
        return TFlowControl::fcSoftware;
    if (!OutCTSFlow && !ControlRTSHandshake && !XonXoffOut && !XonXoffIn)
        return TFlowControl::fcNone;
    return TFlowControl::fcCustom;
}

// The braces fill the flags in declaration order (CTS, RTS, XonXoffOut, XonXoffIn), so reordering
// the fields would silently change these presets.
void TComFlowControl::SetKind(TFlowControl kind) {
    switch (kind) {
    case TFlowControl::fcHardware:
        *this = {true, true, false, false};
        break;
    case TFlowControl::fcSoftware:
        *this = {false, false, true, true};
        break;
    case TFlowControl::fcNone:
        *this = {};
        break;
    case TFlowControl::fcCustom:
        break;
    }
}

bool FrameIsValid(TDataBits dataBits, TStopBits stopBits) {
    switch (stopBits) {
    case TStopBits::sbOneStopBit:
        return true;
    case TStopBits::sbOne5StopBits:
        return dataBits == TDataBits::dbFive;
    case TStopBits::sbTwoStopBits:
        return dataBits != TDataBits::dbFive;
    }
    // Reached only by a value outside the enumeration, which counts as invalid.
    return false;
}

int TComSettings::EffectiveBaudRate() const {
    return BaudRate == TBaudRate::brCustom ? CustomBaudRate : BaudRateValue(BaudRate);
}

const QStringList &BaudRateNames() {
    static const QStringList names = {"Custom", "110",    "300",    "600",   "1200",  "2400",
                                      "4800",   "9600",   "14400",  "19200", "38400", "56000",
                                      "57600",  "115200", "128000", "256000"};
    return names;
}

const QStringList &DataBitsNames() {
    static const QStringList names = {"5", "6", "7", "8"};
    return names;
}

const QStringList &StopBitsNames() {
    static const QStringList names = {"1", "1.5", "2"};
    return names;
}

const QStringList &ParityNames() {
    static const QStringList names = {"None", "Odd", "Even", "Mark", "Space"};
    return names;
}

const QStringList &FlowControlNames() {
    static const QStringList names = {"Hardware", "Software", "None", "Custom"};
    return names;
}

// The name doubles as the number: br9600 has value 7, entry 7 is "9600", and toInt gives 9600.
// "Custom" is no number, hence the separate 0.
int BaudRateValue(TBaudRate rate) {
    return rate == TBaudRate::brCustom ? 0 : BaudRateNames().at(static_cast<int>(rate)).toInt();
}

int IndexOfName(const QStringList &names, const QString &text) {
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The number may not start with zero: COM10 and \\.\com3 match, COM0 and COM01 do not.
bool IsComPortName(const QString &name) {
    static const QRegularExpression com(QStringLiteral(R"(^(\\\\\.\\)?COM[1-9][0-9]*$)"),
                                        QRegularExpression::CaseInsensitiveOption);
    return com.match(name).hasMatch();
}
