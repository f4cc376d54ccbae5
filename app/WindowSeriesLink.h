#pragma once

#include "SeriesLink.h"

#include <QDeadlineTimer>
#include <QPointer>

class QEventLoop;
class TForm1;

// A series' link over the window's open port, its settings, its journal and its one
// transaction, so that the trace, the lights and the status line tell of each exchange. Every
// wait runs a nested event loop: the windows stay responsive, and the window's own commands
// run between two exchanges (during the board's second they get the window's busy message,
// as any command then does). No event is handled during an exchange itself: its reads block,
// and it shows no box. Closing the port, or Stop(), ends the series at its next wait.
class WindowSeriesLink : public SeriesLink {
public:
    explicit WindowSeriesLink(TForm1 &form);
    ~WindowSeriesLink() override;

    void WaitUntil(QDeadlineTimer deadline) override;
    bool WaitForBoard(QDeadlineTimer deadline) override;
    void WaitForLockoutEnd() override;
    TransactionOutcome Run(ExchangeId id, const QList<int> &arguments,
                           std::chrono::nanoseconds late) override;
    QByteArray ReadWaiting() override;
    bool StopRequested() const override;

    // Asks the series to end at its next wait; the current wait returns at once.
    void Stop();
    bool PortClosed() const; // the operator closed the port: the series ended for that

private:
    bool BoardFree() const;
    bool EndLockoutIfDue();
    void Sleep(QDeadlineTimer until);

    TForm1 &form_;
    bool stop_ = false;
    QDeadlineTimer lockoutEnd_{QDeadlineTimer::Forever};
    QPointer<QEventLoop> loop_;
};
