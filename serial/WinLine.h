#pragma once

#include "SerialLine.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <windows.h>

class QWinEventNotifier;

// The serial line of Windows: a communications device opened for overlapped I/O, its settings
// in the DCB, the read time-outs as COMMTIMEOUTS. A thread of its own waits with WaitCommEvent
// and only keeps the receive and transmit lights; it never reads data.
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
    int OutputCount() const;
    void Purge() override;
    bool Rx() const override { return rx_; }
    bool Tx() const override { return tx_; }

    // The device behind a port name: "COM12" is \\.\COM12; a name given as \\.\COM12 stands.
    static QString DevicePath(const QString &portName);

private:
    void Notified();
    void Release();
    // Windows' own: the time-outs in the device, an overlapped call's end, the lights' thread.
    void UseTimeouts(const TComTimeouts &timeouts);
    bool Finish(BOOL started, OVERLAPPED &overlapped, DWORD &count);
    void Run();
    void Changed(unsigned mask);

    HANDLE handle_ = INVALID_HANDLE_VALUE;
    HANDLE io_ = nullptr;     // the window thread's reads and writes end on it
    HANDLE notify_ = nullptr; // manual reset: set by the thread after a light changed
    HANDLE stop_ = nullptr;   // manual reset: tells the thread to end
    OVERLAPPED waiting_{};    // the thread's WaitCommEvent
    COMMTIMEOUTS timeouts_{};
    LightsChanged changed_;
    std::unique_ptr<QWinEventNotifier> notifier_;
    std::mutex mutex_; // orders the receive-light decisions of the two threads
    std::atomic<bool> rx_{false};
    std::atomic<bool> tx_{false};
    std::atomic<bool> vanished_{false};
    std::thread thread_;
};
