#pragma once

#include "ComSettings.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <sys/types.h>

// One open serial device in raw mode, driven with poll(): the system half of the serial layer.
// Every failure is raised as the serial layer's error with the system's error number.
class TermiosLine {
public:
    // Called while a read or write waits, whenever `wakeFd` becomes readable.
    using WakeHandler = std::function<void()>;

    // Opens `path` for exclusive use and applies `settings`; raises on failure.
    TermiosLine(const QString &path, const TComSettings &settings);
    ~TermiosLine(); // releases the device; never raises
    TermiosLine(const TermiosLine &) = delete;
    TermiosLine &operator=(const TermiosLine &) = delete;

    int Fd() const { return fd_; }
    void Apply(const TComSettings &settings);

    // Writes all of `data` unless the write time-out ends first; returns the count written.
    int Write(const QByteArray &data, const TComTimeouts &timeouts, int wakeFd,
              const WakeHandler &onWake);
    // Reads up to `count` characters within the read time-outs; a time-out is a short read.
    QByteArray Read(int count, const TComTimeouts &timeouts, int wakeFd, const WakeHandler &onWake);
    int InputCount() const;
    int OutputCount() const;
    void Purge(); // discards both buffers; a vanished device has nothing left to discard

    // The error number that ends a read whose last attempt gave `result` (with `error` when
    // negative) after a wait that reported `revents` for the line; 0 while it may wait on.
    static int ReadFault(ssize_t result, int error, short revents);

    // The modem lines that the flow control leaves to the program, dropped (DTR, and RTS unless
    // RTS/CTS handshake is on), and those given to the driver, raised: the driver moves RTS by
    // itself for the handshake only while it is raised, and a dropped RTS would never let the
    // board send.
    struct ModemLines {
        int drop = 0;
        int raise = 0;
        bool operator==(const ModemLines &) const = default;
    };
    static ModemLines ModemLinesFor(const TComFlowControl &flow);

    // Name of the device behind a port name: "COMn" is /dev/ttyS(n-1), an absolute path stands
    // as it is, any other name is looked up under /dev.
    static QString DevicePath(const QString &portName);

private:
    void OpenExclusive(const QString &path);
    void Release();
    int fd_ = -1;
};
