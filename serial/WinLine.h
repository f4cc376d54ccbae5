#pragma once

#include "SerialLine.h"

#include <QString>
#include <memory>
#include <windows.h>

class LineWatcher;
class QWinEventNotifier;

// The serial line of Windows: a communications device opened for overlapped I/O, its settings
// in the DCB, the read time-outs as COMMTIMEOUTS; its lights kept by a LineWatcher that reports
// through a manual-reset event.
class WinLine : public SerialLine {
public:
    // Opens the device `path` (\\.\COMn: exclusive by nature) and applies `settings`.
    WinLine(const QString &path, const TComSettings &settings);
    ~WinLine() override;

    void Watch(LightsChanged changed);

    void Apply(const TComSettings &settings) override;
    int Write(const QByteArray &data, const TComTimeouts &timeouts) override;
    QByteArray Read(int count, const TComTimeouts &timeouts) override;
    int InputCount() const override;
    int OutputCount() const override;
    void Purge() override;
    bool Rx() const override;
    bool Tx() const override;

    // The device behind a port name: "COM12" is \\.\COM12; a name given as \\.\COM12 stands.
    static QString DevicePath(const QString &portName);
    // A new manual-reset event, not signalled, for an overlapped call or a wake-up; null when
    // the system has none to give. The line and its watcher use them alike.
    static HANDLE ManualEvent();

private:
    void Notified();
    void Release();
    // Windows' own: the time-outs in the device, an overlapped call's end.
    void UseTimeouts(const TComTimeouts &timeouts);
    bool Finish(BOOL started, OVERLAPPED &overlapped, DWORD &count);

    HANDLE handle_ = INVALID_HANDLE_VALUE;
    HANDLE notify_ = nullptr; // manual reset: set by the watcher after a light changed
    LightsChanged changed_;
    std::unique_ptr<LineWatcher> watcher_;
    std::unique_ptr<QWinEventNotifier> notifier_;
    // Windows' own.
    HANDLE io_ = nullptr; // the window thread's reads and writes end on it
    COMMTIMEOUTS timeouts_{};
};
