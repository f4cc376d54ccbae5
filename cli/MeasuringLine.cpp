/*
 * Times each received character by asking the port for one at a time. Read and Leftovers share
 * ReadOne, which waits until a deadline on the clock started by the constructor; each Read is also
 * recorded for Reads(). The port's time-outs are overwritten at each wait, and the destructor
 * restores them.
 */
#include "MeasuringLine.h"

#include "Journal.h"
#include "TComPort.h"

#include <algorithm>

namespace {

// The longest a wait goes without looking for a stop signal.
constexpr qint64 SliceMs = 100;

} // namespace

MeasuringLine::MeasuringLine(TComPort &port, const StopSignals &stop)
    : port_(port), signals_(stop), rules_(port.Settings().Timeouts) {
    clock_.start();
}

MeasuringLine::~MeasuringLine() {
    port_.SetTimeouts(rules_);
}

void MeasuringLine::Write(const QByteArray &text) {
    JournalSent(text);
    port_.WriteStr(text);
}

QByteArray MeasuringLine::Read(int count) {
    struct Read read;
    read.startMs = Now();
    read.asked = count;
    // For 2 characters at 10 ms each plus 500 ms, the whole read may last 20 + 500 + 1000 = 1520
    // ms; after the first character the gap limit can end it sooner.
    const qint64 total = read.startMs + qint64(rules_.ReadTotalMultiplier) * count +
                         rules_.ReadTotalConstant + GraceMs;
    QByteArray text;
    while (text.size() < count) {
        const qint64 deadline =
            text.isEmpty() ? total
                           : std::min(total, read.charMs.last() + rules_.ReadInterval + GraceMs);
        const QByteArray one = ReadOne(deadline);
        if (one.isEmpty())
            break;
        text += one;
        read.charMs << Now();
    }
    // A short or interrupted read is recorded too.
    reads_ << read;
    return text;
}

QByteArray MeasuringLine::Leftovers(qint64 waitMs, QList<qint64> &charMs) {
    const qint64 deadline = Now() + waitMs;
    QByteArray text;
    for (QByteArray one; !(one = ReadOne(deadline)).isEmpty();) {
        text += one;
        charMs << Now();
    }
    return text;
}

// Waits in slices, so that a stop signal ends the wait within one; what has come is still taken.
QByteArray MeasuringLine::ReadOne(qint64 deadline) {
    for (qint64 wait = deadline - Now(); wait > 0; wait = deadline - Now()) {
        // A wait of 250 ms runs as slices of 100, 100 and 50 ms.
        const int slice = static_cast<int>(std::min(wait, SliceMs));
        TComTimeouts timeouts = rules_;
        timeouts.ReadInterval = slice;
        timeouts.ReadTotalMultiplier = 0;
        timeouts.ReadTotalConstant = slice;
        port_.SetTimeouts(timeouts);
        QByteArray one;
        port_.ReadStr(one, 1);
        if (!one.isEmpty()) {
            JournalReceived(one);
            return one;
        }
        if (signals_.Received()) {
            cut_ = true;
            return {};
        }
    }
    return {};
}
