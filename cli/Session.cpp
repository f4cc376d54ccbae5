#include "Session.h"

#include "ComSettingsIni.h"
#include "EComPort.h"
#include "Journal.h"
#include "Legible.h"
#include "TransactionState.h"

#include <QThread>
#include <algorithm>

namespace {

constexpr qint64 NsPerMs = 1000000;
// The longest single wait: Qt's timers count milliseconds in an int.
constexpr qint64 LongestWaitMs = 3600000;
// How long before a moment that must be kept to the microsecond the program stops sleeping.
constexpr qint64 SpinNs = 3 * NsPerMs;

// "/dev/ttyUSB0, BaudRate=19200, StopBits=1, …", with the configuration file's keys and names.
QString Described(const TComSettings &settings) {
    QStringList entries = {Shown(settings.Port)};
    for (const auto &[key, value] : ComSettingsEntries(settings).mid(1))
        entries << QString::fromUtf8(key + '=' + value);
    return entries.join(QStringLiteral(", "));
}

} // namespace

Session::Session(const TComSettings &settings, PortOrigin origin) {
    port_.SetPort(settings.Port, origin);
    port_.SetSettings(settings);
    QObject::connect(&timer_, &TTimer::OnTimer, [this] { Transaction::Tick(timer_); });
    if (TrafficJournal)
        TrafficJournal->Note(QStringLiteral("port %1").arg(Described(settings)));
    try {
        port_.Open();
    } catch (const EComPort &error) {
        throw error.WithPort(port_.Port());
    }
    TransactionView &view = *this;
    transaction_ = std::make_unique<Transaction>(line_, timer_, view);
}

Session::~Session() {
    WaitForBoard();
}

void Session::WaitForBoard() {
    WaitForBoard(QDeadlineTimer::Forever);
}

// Ends the lockout itself when it is due, so that an exchange follows it at once.
bool Session::WaitForBoard(QDeadlineTimer deadline) {
    while (BoardReady == 0 && timer_.Enabled() && !signals_.Received()) {
        if (lockoutEnd_.hasExpired()) {
            Transaction::Tick(timer_);
            break;
        }
        if (deadline.hasExpired())
            return false;
        SleepUntil(std::min(deadline, lockoutEnd_.isForever()
                                          ? QDeadlineTimer(std::max(1, timer_.RemainingMs()))
                                          : lockoutEnd_));
    }
    return BoardReady != 0 || !timer_.Enabled();
}

void Session::FinishLockout() {
    WaitForBoard();
    if (BoardReady != 0 || !timer_.Enabled())
        return;
    const qint64 ns =
        lockoutEnd_.isForever() ? timer_.RemainingMs() * NsPerMs : lockoutEnd_.remainingTimeNSecs();
    if (ns > 0)
        QThread::usleep(static_cast<unsigned long>((ns + 999) / 1000));
    Transaction::Tick(timer_);
}

void Session::WaitUntil(QDeadlineTimer deadline) const {
    while (!signals_.Received() && !deadline.hasExpired())
        SleepUntil(deadline);
}

// Qt's timers count whole milliseconds, and a busy machine wakes a sleeper late: the event loop
// runs until shortly before `until`, and the rest is spent watching the clock. At the shortest
// interval a slot cannot start before the lockout of the one before ends, so any delay in
// waking would be carried to every later slot.
void Session::SleepUntil(QDeadlineTimer until) const {
    const qint64 ns = until.isForever() ? LongestWaitMs * NsPerMs : until.remainingTimeNSecs();
    if (ns > SpinNs)
        signals_.Wait(std::min((ns - SpinNs) / NsPerMs + 1, LongestWaitMs));
    else
        while (!until.hasExpired()) {
        }
}

TransactionOutcome Session::Run(ExchangeId id, const QList<int> &arguments, ByteLine *line,
                                std::chrono::nanoseconds late) {
    const Exchange &exchange = Exchanges(id);
    if (exchange.frame == Exchange::Frame::Command) {
        WaitForBoard();
        if (!timer_.Enabled())
            lockoutEnd_ = LockoutEnd(late);
    }
    try {
        return Transact(exchange, arguments, line);
    } catch (const EComPort &error) {
        throw error.WithPort(port_.Port());
    }
}

TransactionOutcome Session::Transact(const Exchange &exchange, const QList<int> &arguments,
                                     ByteLine *line) {
    if (!line)
        return transaction_->Run(exchange, arguments);
    TransactionView &view = *this;
    return Transaction(*line, timer_, view).Run(exchange, arguments);
}

bool Session::PortOpen() const {
    return port_.Connected();
}
