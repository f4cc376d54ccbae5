#include "WindowSeriesLink.h"

#include "EComPort.h"
#include "Lockout.h"
#include "PortLine.h"
#include "TComPort.h"
#include "TTimer.h"
#include "TransactionState.h"
#include "Unit1.h"

#include <QThread>
#include <algorithm>
#include <utility>

WindowSeriesLink::WindowSeriesLink(TForm1 &form, std::function<void()> wake)
    : form_(form), wake_(std::move(wake)) {
    // A lockout that a window button started ends at the timer's tick only; the port may have
    // closed. The form is not asked here: the port tells its close while the form is destroyed.
    QObject::connect(form_.Timer1, &TTimer::OnTimer, &context_, [this] { wake_(); });
    QObject::connect(form_.ComPort1, &TComPort::SignalsChanged, &context_, [this] { wake_(); });
}

WindowSeriesLink::~WindowSeriesLink() = default;

void WindowSeriesLink::Stop() {
    stop_ = true;
    wake_();
}

bool WindowSeriesLink::PortClosed() const {
    return !form_.PortIsOpen();
}

bool WindowSeriesLink::StopRequested() const {
    return stop_ || PortClosed();
}

// The window waits only once its event loop is over, to end a stopped series: a sleep, which the
// stop cuts short as it does every wait.
void WindowSeriesLink::WaitUntil(QDeadlineTimer deadline) {
    if (!StopRequested() && !deadline.hasExpired())
        QThread::usleep(static_cast<unsigned long>((deadline.remainingTimeNSecs() + 999) / 1000));
}

// Ends the lockout of the series' own exchange on the monotonic clock when it is due, so that
// the next exchange follows it at once rather than at the timer's tick, which comes later.
bool WindowSeriesLink::BoardFree() {
    if (PortClosed() || BoardReady != 0 || !form_.Timer1->Enabled()) {
        lockoutEnd_ = QDeadlineTimer(QDeadlineTimer::Forever);
        return true;
    }
    if (!lockoutEnd_.hasExpired())
        return false;
    Transaction::Tick(*form_.Timer1);
    lockoutEnd_ = QDeadlineTimer(QDeadlineTimer::Forever);
    return true;
}

QDeadlineTimer WindowSeriesLink::BoardFreeAt() const {
    return lockoutEnd_.isForever()
               ? QDeadlineTimer(std::max(1, form_.Timer1->RemainingMs()), Qt::PreciseTimer)
               : lockoutEnd_;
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

// A port that the operator closed has nothing waiting: the series ends at its next step.
QByteArray WindowSeriesLink::ReadWaiting() {
    TComPort &port = *form_.ComPort1;
    return port.Connected() ? ::ReadWaiting(port) : QByteArray();
}
