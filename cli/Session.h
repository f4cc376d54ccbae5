#pragma once

#include "Lockout.h"
#include "PortLine.h"
#include "StopSignals.h"
#include "TComPort.h"
#include "TTimer.h"
#include "Transaction.h"

#include <QDeadlineTimer>
#include <chrono>
#include <memory>

// The command line's link to the board: the port with the window's settings, the journal,
// the lockout timer and the transaction. It shows nothing itself: the outcome says it all.
class Session : private TransactionView {
public:
    // Opens the port with `settings`, its name given by `origin`; raises EComPort, naming the
    // port.
    Session(const TComSettings &settings, PortOrigin origin);
    // Leaves the board its second after the last exchange before the port closes: the next
    // program to open it must not find the board busy, and closing discards what has not gone
    // out yet.
    ~Session() override;

    // Runs the event loop until `deadline`, or a stop signal.
    void WaitUntil(QDeadlineTimer deadline) const;
    // Runs the event loop until the lockout ends (or a stop signal comes).
    void WaitForBoard();
    // True when the board is free, at once. The lockout ends on the monotonic clock at the moment
    // it is due, not at the timer's tick, which comes later.
    bool BoardFree();
    // When the lockout will end, while it runs.
    QDeadlineTimer BoardFreeAt() const;
    // Waits for the end of the lockout, then runs one exchange through `line` (the port by
    // default). Serial failures are raised, naming the port. An exchange `late` after its slot
    // (a series') shortens its lockout as LockoutEnd says.
    TransactionOutcome Run(ExchangeId id, const QList<int> &arguments, ByteLine *line = nullptr,
                           std::chrono::nanoseconds late = {});
    TComPort &Port() { return port_; }
    const StopSignals &Signals() const { return signals_; }

private:
    void SleepUntil(QDeadlineTimer until) const;
    void Begin(const Exchange &) override {}
    bool PortOpen() const override;
    TransactionOutcome Transact(const Exchange &exchange, const QList<int> &arguments,
                                ByteLine *line);
    void Busy() override {}
    void PortClosed() override {}
    void Trace(int, const QByteArray &) override {}
    void Reply(int, const QList<QByteArray> &) override {}
    void Report(bool) override {}

    StopSignals signals_;
    TComPort port_;
    TTimer timer_{nullptr, static_cast<int>(LockoutPeriod.count())};
    QDeadlineTimer lockoutEnd_{QDeadlineTimer::Forever};
    PortLine line_{port_};
    std::unique_ptr<Transaction> transaction_;
};
