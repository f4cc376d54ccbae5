#pragma once

#include "ByteLine.h"
#include "ComSettings.h"

#include <QElapsedTimer>
#include <QList>

class TComPort;

// The port, read one character at a time so that the time each character came is known.
// A read waits as the port's time-outs say, and a grace period longer, so that a character
// that comes too late is measured rather than missed.
class MeasuringLine : public ByteLine {
public:
    struct Read {
        qint64 startMs = 0;
        int asked = 0;        // a read that got fewer characters timed out
        QList<qint64> charMs; // when each character came
    };
    static constexpr qint64 GraceMs = 1000;

    explicit MeasuringLine(TComPort &port);
    ~MeasuringLine() override; // gives the port back its time-outs

    void Write(const QByteArray &text) override;
    QByteArray Read(int count) override;
    // Characters that come within `waitMs`, and when each came.
    QByteArray Leftovers(qint64 waitMs, QList<qint64> &charMs);

    void Clear() { reads_.clear(); }
    const QList<struct Read> &Reads() const { return reads_; }
    qint64 Now() const { return clock_.elapsed(); }
    const TComTimeouts &Rules() const { return rules_; }

private:
    QByteArray ReadOne(qint64 deadline);

    TComPort &port_;
    TComTimeouts rules_;
    QElapsedTimer clock_;
    QList<struct Read> reads_;
};
