/*
 * Runs one exchange over the line, from the code through its echo to the payload, reporting each
 * step to the view and collecting it in the outcome. BoardReady gates commands: Run clears it once
 * the bytes have passed, and Tick sets it again. The echo and every reply pass through LastReply,
 * so each must be used before the next Read.
 */
#include "Transaction.h"

#include "ByteLine.h"
#include "Journal.h"
#include "TTimer.h"
#include "TransactionState.h"

TransactionOutcome Transaction::Run(const Exchange &exchange, const QList<int> &arguments) {
    if (exchange.frame == Exchange::Frame::Request)
        return Request(exchange);
    TransactionOutcome outcome;
    view_.Begin(exchange);
    // Started here, the timer runs even if the guard then refuses the command; started after the
    // guard, a refusal leaves it alone.
    if (exchange.timerBeforeGuard)
        timer_.SetEnabled(true);
    if (BoardReady == 0) {
        view_.Busy();
        outcome.status = TransactionOutcome::Status::Busy;
        return outcome;
    }
    if (!exchange.timerBeforeGuard)
        timer_.SetEnabled(true);
    // Cleared only past the guard, so a busy refusal keeps the previous result.
    TransmissionError = 0;
    if (!PortCheck(outcome))
        return outcome;
    Write(exchange.code, outcome);
    Read(outcome);
    // Without the right echo no payload byte is sent or awaited.
    if (LastReply == exchange.code)
        Payload(exchange, arguments, outcome);
    else
        TransmissionError = 1;
    // Writes out the last burst now, so that its failure is known to CheckJournal below.
    JournalFlush();
    BoardReady = 0;
    if (TransmissionError == 1)
        outcome.status = TransactionOutcome::Status::Failed;
    view_.Report(TransmissionError == 1);
    // Over on the wire: now a failed journal line may stop whoever runs the exchange.
    CheckJournal(outcome);
    return outcome;
}

// The infra-red fetch: no busy guard, no lockout, no echo check, no closing report.
TransactionOutcome Transaction::Request(const Exchange &exchange) {
    TransactionOutcome outcome;
    view_.Begin(exchange);
    if (!PortCheck(outcome))
        return outcome;
    Write(exchange.code, outcome);
    Read(outcome);
    outcome.replies << LastReply;
    JournalFlush();
    view_.Reply(0, outcome.replies);
    CheckJournal(outcome);
    return outcome;
}

void Transaction::CheckJournal(const TransactionOutcome &outcome) {
    try {
        JournalCheck();
    } catch (const Exception &failure) {
        // Carries the outcome along, since the caller gets no return value.
        throw EJournalAfterExchange(failure, outcome);
    }
}

void Transaction::Tick(TTimer &timer) {
    // Stopped by hand, as the timer would otherwise keep repeating.
    timer.SetEnabled(false);
    BoardReady = 1;
}

bool Transaction::PortCheck(TransactionOutcome &outcome) {
    if (view_.PortOpen())
        return true;
    TransmissionError = 1;
    outcome.status = TransactionOutcome::Status::PortClosed;
    view_.PortClosed();
    return false;
}

void Transaction::Write(const QByteArray &text, TransactionOutcome &outcome) {
    line_.Write(text);
    outcome.written << text;
    outcome.trace << text;
    // The slot is the index just appended: code 0, echo 1, first payload byte 2.
    view_.Trace(static_cast<int>(outcome.trace.size() - 1), text);
}

void Transaction::Read(TransactionOutcome &outcome) {
    LastReply = line_.Read(2);
    outcome.received << LastReply;
    outcome.trace << LastReply;
    view_.Trace(static_cast<int>(outcome.trace.size() - 1), LastReply);
}

void Transaction::Payload(const Exchange &exchange, const QList<int> &arguments,
                          TransactionOutcome &outcome) {
    int argument = 0;
    for (const Exchange::Byte byte : exchange.payload) {
        if (byte == Exchange::Byte::Written) {
            // value() yields 0 for a missing argument, which goes out as "00".
            Write(HexByte(arguments.value(argument++)), outcome);
            continue;
        }
        Read(outcome);
        outcome.replies << LastReply;
        view_.Reply(static_cast<int>(outcome.replies.size() - 1), outcome.replies);
    }
}
