#pragma once

#include "Exception.h"
#include "Exchange.h"

#include <QByteArray>
#include <QList>
#include <utility>

class ByteLine;
class TTimer;

// How a transaction shows itself: the window's labels and boxes, or the command line's text.
// The transaction calls these at the moments the window shows each thing.
class TransactionView {
public:
    virtual ~TransactionView() = default;
    virtual void Begin(const Exchange &exchange) = 0; // hides what the last one showed
    virtual bool PortOpen() const = 0;
    virtual void Busy() = 0;
    virtual void PortClosed() = 0;
    // Byte `slot` of the exchange in the trace, 0 for the code, 1 for the echo, then the payload's
    // bytes.
    virtual void Trace(int slot, const QByteArray &characters) = 0;
    // Reply `reply` of the exchange has come; `replies` holds it and those before it.
    virtual void Reply(int reply, const QList<QByteArray> &replies) = 0;
    virtual void Report(bool failed) = 0; // the closing report
};

// What became of one exchange.
struct TransactionOutcome {
    enum class Status { Done, Failed, Busy, PortClosed };
    Status status = Status::Done;
    QList<QByteArray> trace;    // every byte in the order of the trace, the code first
    QList<QByteArray> written;  // the code, then each byte written
    QList<QByteArray> received; // the echo, then each reply, as received
    QList<QByteArray> replies;  // the replies alone
};

// The journal's failure, raised once the exchange is over on the wire, with what became of the
// exchange: whoever keeps a record of the exchanges still records this one.
class EJournalAfterExchange : public Exception {
public:
    EJournalAfterExchange(const Exception &failure, TransactionOutcome outcome)
        : Exception(failure.Message()), outcome_(std::move(outcome)) {}
    const TransactionOutcome &Outcome() const { return outcome_; }

private:
    TransactionOutcome outcome_;
};

// The one command transaction of the window and the command line: busy guard, port check,
// code and echo check, payload, lockout and closing report, as the exchange's description says.
// The lockout timer's tick (Tick) ends the lockout.
class Transaction {
public:
    Transaction(ByteLine &line, TTimer &timer, TransactionView &view)
        : line_(line), timer_(timer), view_(view) {}

    // `arguments` are the bytes to write, in order. A failure of the serial layer ends the
    // transaction at once and is raised; a failure of the journal is raised only once the
    // exchange is over, after its report, as EJournalAfterExchange.
    TransactionOutcome Run(const Exchange &exchange, const QList<int> &arguments);
    static void Tick(TTimer &timer);

private:
    bool PortCheck(TransactionOutcome &outcome);
    void Write(const QByteArray &text, TransactionOutcome &outcome);
    void Read(TransactionOutcome &outcome);
    void Payload(const Exchange &exchange, const QList<int> &arguments,
                 TransactionOutcome &outcome);
    TransactionOutcome Request(const Exchange &exchange);
    static void CheckJournal(const TransactionOutcome &outcome);

    ByteLine &line_;
    TTimer &timer_;
    TransactionView &view_;
};
