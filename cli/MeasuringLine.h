#pragma once

#include "ByteLine.h"
#include "ComSettings.h"
#include "StopSignals.h"

#include <QElapsedTimer>
#include <QList>

class TComPort;

// The port, read one character at a time so that the time each character came is known.
// A read waits as the port's time-outs say, and a grace period longer, so that a character
// that comes too late is measured rather than missed. A stop signal ends every wait at once:
// Cut() then says that a read or a watch ended before its time.
class MeasuringLine : public ByteLine {
public:
    struct Read {
        qint64 startMs = 0;
        int asked = 0;        // a read that got fewer characters timed out
        QList<qint64> charMs; // when each character came
    };
    static constexpr qint64 GraceMs = 1000;

    MeasuringLine(TComPort &port, const StopSignals &stop);
    ~MeasuringLine() override; // gives the port back its time-outs

    void Write(const QByteArray &text) override;
    QByteArray Read(int count) override;
    // Characters that come within `waitMs`, and when each came.
    QByteArray Leftovers(qint64 waitMs, QList<qint64> &charMs);

    void Clear() {
        reads_.clear();
        cut_ = false;
    }
    bool Cut() const { return cut_; }
    const QList<struct Read> &Reads() const { return reads_; }
    qint64 Now() const { return clock_.elapsed(); }
    const TComTimeouts &Rules() const { return rules_; }

private:
    QByteArray ReadOne(qint64 deadline);

    TComPort &port_;
    const StopSignals &signals_;
    bool cut_ = false;
    TComTimeouts rules_;
    QElapsedTimer clock_;
    QList<struct Read> reads_;
};
