#include "Session.h"

#include "ComSettingsIni.h"
#include "EComPort.h"
#include "Journal.h"
#include "Legible.h"
#include "TransactionState.h"

#include <algorithm>

namespace {

constexpr qint64 NsPerMs = 1000000;
// The longest single wait: Qt's timers count milliseconds in an int.
constexpr qint64 LongestWaitMs = 3600000;
constexpr qint64 SpinNs = std::chrono::nanoseconds(LockoutSpin).count();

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
    while (!signals_.Received() && !BoardFree())
        SleepUntil(BoardFreeAt());
}

bool Session::BoardFree() {
    if (BoardReady == 0 && timer_.Enabled() && lockoutEnd_.hasExpired())
        Transaction::Tick(timer_);
    return BoardReady != 0 || !timer_.Enabled();
}

QDeadlineTimer Session::BoardFreeAt() const {
    return lockoutEnd_.isForever() ? QDeadlineTimer(std::max(1, timer_.RemainingMs()))
                                   : lockoutEnd_;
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
