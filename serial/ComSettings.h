#pragma once

#include <QString>
#include <QStringList>

// The line settings of a serial port and the names under which the settings dialog and the
// configuration file know them.

enum class TBaudRate {
    brCustom,
    br110,
    br300,
    br600,
    br1200,
    br2400,
    br4800,
    br9600,
    br14400,
    br19200,
    br38400,
    br56000,
    br57600,
    br115200,
    br128000,
    br256000
};
enum class TDataBits { dbFive, dbSix, dbSeven, dbEight };
enum class TStopBits { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };
enum class TParityBits { prNone, prOdd, prEven, prMark, prSpace };

// The named combinations of the flow-control settings; "Custom" is any other combination.
enum class TFlowControl { fcHardware, fcSoftware, fcNone, fcCustom };

struct TComFlowControl {
    bool OutCTSFlow = false;
    bool ControlRTSHandshake = false; // RTS raised while there is room to receive
    bool XonXoffOut = false;
    bool XonXoffIn = false;

    TFlowControl Kind() const;
    void SetKind(TFlowControl kind); // fcCustom leaves the settings as they are
    bool operator==(const TComFlowControl &) const = default;
};

// Read and write time-outs in milliseconds, with the meaning of the classic communications
// time-outs: a read of n characters gives up ReadInterval ms after a character that is not
// followed by another, or ReadTotalMultiplier * n + ReadTotalConstant ms after it began.
struct TComTimeouts {
    int ReadInterval = 1000;
    int ReadTotalMultiplier = 1000;
    int ReadTotalConstant = 1000;
    int WriteTotalMultiplier = 1000;
    int WriteTotalConstant = 1000;
};

// Who named the port, which decides what the name may open. The port rule:
// - User: a name that the user gave (with --port, or in the settings dialog) is opened as it is.
// - OwnSettingsFile: a name read from a settings file that only the account running the program
//   or root could have written is opened only if it is a serial device (a tty with a driver
//   behind it) or a pseudo-terminal of that account, as the simulated board's is.
// - SharedSettingsFile: a name read from a settings file that another account could have written
//   (the file or its folder writable by others, or either owned by another account) is opened
//   only if it is a serial device that is not an active console: never a pseudo-terminal,
//   whoever owns it, since it may be one of the user's own sessions.
// On Windows a settings file names only a COMn port, whoever wrote it.
enum class PortOrigin { User, OwnSettingsFile, SharedSettingsFile };

struct TComSettings {
    QString Port = QStringLiteral("COM1");
    TBaudRate BaudRate = TBaudRate::br19200;
    int CustomBaudRate = 9600;
    TDataBits DataBits = TDataBits::dbEight;
    TStopBits StopBits = TStopBits::sbOneStopBit;
    TParityBits Parity = TParityBits::prNone;
    TComFlowControl FlowControl;
    TComTimeouts Timeouts;
    int InputBufferSize = 1024;
    int OutputBufferSize = 1024;

    int EffectiveBaudRate() const; // the custom rate when BaudRate is brCustom
};

// Names in the order of the enumerations; each list is what the settings dialog offers.
const QStringList &BaudRateNames();
const QStringList &DataBitsNames();
const QStringList &StopBitsNames();
const QStringList &ParityNames();
const QStringList &FlowControlNames();

int BaudRateValue(TBaudRate rate); // 0 for brCustom

// Whether a serial chip can frame characters so: 1.5 stop bits exist only with 5 data bits, and
// 2 stop bits only with 6 to 8. The line refuses other frames as Windows' SetCommState does,
// with its error number for an invalid parameter.
bool FrameIsValid(TDataBits dataBits, TStopBits stopBits);
constexpr int InvalidFrameError = 87; // ERROR_INVALID_PARAMETER

template <typename Enum> QString NameOf(const QStringList &names, Enum value) {
    return names.at(static_cast<int>(value));
}

// The value whose name matches `text` ignoring case, or -1.
int IndexOfName(const QStringList &names, const QString &text);

// Whether `name` is the name of a COM port, COMn or \\.\COMn in any case: all that a settings
// file may name on Windows, where a COM port is a serial port by its name.
bool IsComPortName(const QString &name);
