#pragma once

#include "SeriesLink.h"

#include <QDeadlineTimer>
#include <QObject>
#include <functional>

class TForm1;

// A series' link over the window's open port, its settings, its journal and its one
// transaction, so that the trace, the lights and the status line tell of each exchange. It never
// waits on the event loop: the series is stepped from it (SeriesStepper), and the window's own
// commands run between two of its exchanges (during the board's second they get the window's
// busy message, as any command then does). No event is handled during an exchange itself: its
// reads block, and it shows no box. Closing the port, or Stop(), ends the series at its next step.
class WindowSeriesLink : public SeriesLink {
public:
    // `wake` is called when the series has a step to take before the time its last one gave: a
    // stop, the port closed, the lockout timer's tick.
    WindowSeriesLink(TForm1 &form, std::function<void()> wake);
    ~WindowSeriesLink() override;

    void WaitUntil(QDeadlineTimer deadline) override;
    bool BoardFree() override;
    QDeadlineTimer BoardFreeAt() const override;
    TransactionOutcome Run(ExchangeId id, const QList<int> &arguments,
                           std::chrono::nanoseconds late) override;
    QByteArray ReadWaiting() override;
    bool StopRequested() const override;

    // Asks the series to end at its next step, which comes at once.
    void Stop();
    bool PortClosed() const; // the operator closed the port: the series ended for that

private:
    TForm1 &form_;
    std::function<void()> wake_;
    bool stop_ = false;
    QDeadlineTimer lockoutEnd_{QDeadlineTimer::Forever};
    QObject context_; // holds the connections to the form for the link's life
};
