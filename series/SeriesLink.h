#pragma once

#include "Exchange.h"
#include "Transaction.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <chrono>

// What a series needs of the link to the board; the command line gives it over its session, the
// window over its port (WindowSeriesLink). Only WaitUntil waits: the rest answers at once, so that
// a program with an event loop steps the series from it (SeriesEngine::Step).
class SeriesLink {
public:
    virtual ~SeriesLink() = default;

    // Blocks until `deadline`, or less once a stop is requested: for a program with nothing else
    // to do (SeriesEngine::Run), and a chart's retries.
    virtual void WaitUntil(QDeadlineTimer deadline) = 0;
    // True when the board may be sent a command, or when nothing can be sent any more (the port
    // is gone). The lockout of the series' own exchange ends here on the monotonic clock once it
    // is due, not at the lockout timer's tick, which comes later.
    virtual bool BoardFree() = 0;
    // When the board will be free, while it is not.
    virtual QDeadlineTimer BoardFreeAt() const = 0;
    // One exchange, once the board is free, `late` after its slot. Raises EComPort for the
    // serial layer and EJournalAfterExchange for the journal, as the transaction does.
    virtual TransactionOutcome Run(ExchangeId id, const QList<int> &arguments,
                                   std::chrono::nanoseconds late) = 0;
    // The characters that wait in the receive buffer, at once, journaled. Raises EComPort.
    virtual QByteArray ReadWaiting() = 0;
    virtual bool StopRequested() const = 0;
};
