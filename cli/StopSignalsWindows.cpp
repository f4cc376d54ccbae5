// Windows: a console control handler, which the system calls on a thread of its own; it sets
// an event that the waiting event loop watches.

#include "StopSignals.h"

#include "FileDoor.h"

#include <QEventLoop>
#include <QTimer>
#include <QWinEventNotifier>
#include <atomic>
#include <csignal>
#include <windows.h>

namespace {

std::atomic<int> received{0};
HANDLE wake = nullptr; // manual reset: stays set once a signal came

BOOL WINAPI Caught(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE; // closing the console, logging off: the system's default
    received = event == CTRL_C_EVENT ? SIGINT : SIGBREAK;
    SetEvent(wake);
    return TRUE;
}

} // namespace

StopSignals::StopSignals() {
    wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    FileDoor::StopWhen([] { return received.load(); });
    // A program started in a new process group ignores Ctrl+C until it asks for it.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(Caught, TRUE);
}

int StopSignals::Received() const {
    return received;
}

void StopSignals::Wait(qint64 ms) const {
    if (received || ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    QWinEventNotifier notifier(wake);
    QObject::connect(&notifier, &QWinEventNotifier::activated, &loop, &QEventLoop::quit);
    loop.exec();
}
