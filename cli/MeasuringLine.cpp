#include "MeasuringLine.h"

#include "Journal.h"
#include "TComPort.h"

#include <algorithm>

MeasuringLine::MeasuringLine(TComPort &port) : port_(port), rules_(port.Settings().Timeouts) {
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

QByteArray MeasuringLine::ReadOne(qint64 deadline) {
    const qint64 wait = deadline - Now();
    if (wait <= 0)
        return {};
    TComTimeouts timeouts = rules_;
    timeouts.ReadInterval = static_cast<int>(wait);
    timeouts.ReadTotalMultiplier = 0;
    timeouts.ReadTotalConstant = static_cast<int>(wait);
    port_.SetTimeouts(timeouts);
    QByteArray one;
    port_.ReadStr(one, 1);
    JournalReceived(one);
    return one;
}
