#pragma once

#include "ArbitraryBaud.h"
#include "SerialLine.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

class LineWatcher;
class QSocketNotifier;

// The serial line of Linux: one open terminal device in raw mode, driven with poll(), its
// lights kept by a LineWatcher that reports through an eventfd.
class TermiosLine : public SerialLine {
public:
    // Called while a read or write waits, whenever `wakeFd` becomes readable.
    using WakeHandler = std::function<void()>;

    // Opens `path` for exclusive use and applies `settings`; raises on failure. A path that a
    // settings file gave is opened only as `origin` allows (PortOrigin). The lights are kept
    // only once Watch() has started their thread.
    TermiosLine(const QString &path, const TComSettings &settings,
                PortOrigin origin = PortOrigin::User);
    // Stops watching and releases the device as it was found: its modes and speeds put back,
    // its exclusive use ended. Never raises.
    ~TermiosLine() override;

    void Watch(LightsChanged changed);

    void Apply(const TComSettings &settings) override;
    int Write(const QByteArray &data, const TComTimeouts &timeouts) override;
    QByteArray Read(int count, const TComTimeouts &timeouts) override;
    int InputCount() const override;
    int OutputCount() const override;
    void Purge() override;
    bool Rx() const override;
    bool Tx() const override;

    // Name of the device behind a port name: "COMn" is /dev/ttyS(n-1), an absolute path stands
    // as it is, any other name is looked up under /dev.
    static QString DevicePath(const QString &portName);

    // Linux's own: the descriptor, the waits that also pass on the lights' notices, the modem
    // lines, what a settings file may name.
    int Fd() const { return fd_; }
    // Writes all of `data` unless the write time-out ends first; returns the count written.
    int Write(const QByteArray &data, const TComTimeouts &timeouts, int wakeFd,
              const WakeHandler &onWake);
    // Reads up to `count` characters within the read time-outs; a time-out is a short read.
    QByteArray Read(int count, const TComTimeouts &timeouts, int wakeFd, const WakeHandler &onWake);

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

    // Whether a name of `origin` may open the device `node` (as fstat gives it), by the port
    // rule (PortOrigin): a tty with a driver behind it (a UART, a USB adapter), or a
    // pseudo-terminal of the effective user for a settings file of its own; a tty with a driver
    // that is no active console for a settings file that others may write.
    static bool MayOpen(const struct stat &node, PortOrigin origin);

private:
    void Notified();
    void Release();
    void OpenExclusive(const QString &path, PortOrigin origin);

    int fd_ = -1;
    std::optional<LineState> found_; // the line's state when it was opened
    int notifyFd_ = -1;
    LightsChanged changed_;
    std::unique_ptr<LineWatcher> watcher_;
    std::unique_ptr<QSocketNotifier> notifier_;
};
