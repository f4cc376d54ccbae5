#include "WindowSeriesLink.h"

#include "EComPort.h"
#include "Lockout.h"
#include "PortLine.h"
#include "TComPort.h"
#include "TTimer.h"
#include "TransactionState.h"
#include "Unit1.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace {

constexpr qint64 NsPerMs = 1000000;
constexpr qint64 MaxSleepMs = 1000;

} // namespace

WindowSeriesLink::WindowSeriesLink(TForm1 &form) : form_(form) {}

WindowSeriesLink::~WindowSeriesLink() = default;

void WindowSeriesLink::Stop() {
    stop_ = true;
    if (loop_)
        loop_->quit();
}

bool WindowSeriesLink::PortClosed() const {
    return !form_.PortIsOpen();
}

bool WindowSeriesLink::StopRequested() const {
    return stop_ || PortClosed();
}

// The event loop runs until `until` (a second at most), a stop, or the lockout timer's tick.
// Once the program quits, a nested loop returns at once: the series then ends as if stopped,
// and a wait that must still be kept sleeps.
void WindowSeriesLink::Sleep(QDeadlineTimer until) {
    const qint64 ms = std::clamp<qint64>(
        until.isForever() ? MaxSleepMs : (until.remainingTimeNSecs() + NsPerMs - 1) / NsPerMs, 0,
        MaxSleepMs);
    QEventLoop loop;
    loop_ = &loop;
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(form_.Timer1, &TTimer::OnTimer, &loop, &QEventLoop::quit);
    QObject::connect(form_.ComPort1, &TComPort::SignalsChanged, &loop, [this, &loop] {
        if (PortClosed())
            loop.quit();
    });
    wake.start(static_cast<int>(ms));
    if (loop.exec() >= 0)
        return;
    stop_ = true;
    QThread::msleep(static_cast<unsigned long>(ms));
}

// A series that runs late (a silent board's reads overrun every slot) never waits for a slot:
// the window still has its events handled once before each, so that "Arrêter" is heard.
void WindowSeriesLink::WaitUntil(QDeadlineTimer deadline) {
    QCoreApplication::processEvents();
    while (!StopRequested() && !deadline.hasExpired())
        Sleep(deadline);
}

bool WindowSeriesLink::BoardFree() const {
    return BoardReady != 0 || !form_.Timer1->Enabled();
}

// Ends the lockout of the series' own exchange on the monotonic clock when it is due, so that
// the next exchange follows it at once rather than at the timer's tick, which comes later. A
// lockout that another exchange started (a window button's) ends at the timer's tick only.
bool WindowSeriesLink::EndLockoutIfDue() {
    if (BoardFree()) {
        lockoutEnd_ = QDeadlineTimer(QDeadlineTimer::Forever);
        return true;
    }
    if (!lockoutEnd_.hasExpired())
        return false;
    Transaction::Tick(*form_.Timer1);
    lockoutEnd_ = QDeadlineTimer(QDeadlineTimer::Forever);
    return true;
}

bool WindowSeriesLink::WaitForBoard(QDeadlineTimer deadline) {
    while (!EndLockoutIfDue() && !StopRequested()) {
        if (deadline.hasExpired())
            return false;
        Sleep(std::min(deadline, lockoutEnd_));
    }
    return BoardFree();
}

// Even after a stop: what the board sends meanwhile still belongs to the last exchange.
void WindowSeriesLink::WaitForLockoutEnd() {
    while (!EndLockoutIfDue() && !PortClosed())
        Sleep(lockoutEnd_);
}

TransactionOutcome WindowSeriesLink::Run(ExchangeId id, const QList<int> &arguments,
                                         std::chrono::nanoseconds late) {
    if (Exchanges(id).frame == Exchange::Frame::Command && BoardFree())
        lockoutEnd_ = LockoutEnd(late);
    try {
        return form_.RunForSeries(id, arguments);
    } catch (const EComPort &error) {
        throw error.WithPort(form_.ComPort1->Port());
    }
}

// A port that the operator closed has nothing waiting: the series ends at its next wait.
QByteArray WindowSeriesLink::ReadWaiting() {
    TComPort &port = *form_.ComPort1;
    return port.Connected() ? ::ReadWaiting(port) : QByteArray();
}
