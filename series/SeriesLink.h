#pragma once

#include "Exchange.h"
#include "Transaction.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <chrono>

// What a series needs of the link to the board; the command line gives it over its session, the
// window over its port (WindowSeriesLink). Every wait ends early once a stop is requested, but
// WaitForLockoutEnd's, which is at most the board's second.
class SeriesLink {
public:
    virtual ~SeriesLink() = default;

    virtual void WaitUntil(QDeadlineTimer deadline) = 0;
    // Until the board's lockout ends, giving up at `deadline`; true when the board is free.
    virtual bool WaitForBoard(QDeadlineTimer deadline) = 0;
    virtual void WaitForLockoutEnd() = 0;
    // One exchange, once the board is free, `late` after its slot. Raises EComPort for the
    // serial layer and EJournalAfterExchange for the journal, as the transaction does.
    virtual TransactionOutcome Run(ExchangeId id, const QList<int> &arguments,
                                   std::chrono::nanoseconds late) = 0;
    // The characters that wait in the receive buffer, at once, journaled. Raises EComPort.
    virtual QByteArray ReadWaiting() = 0;
    virtual bool StopRequested() const = 0;
};
