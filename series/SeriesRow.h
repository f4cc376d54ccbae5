#pragma once

#include "ExchangeText.h"
#include "Transaction.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

// One row of a series, as its observers get it: an exchange, or a slot in which none started.
struct SeriesRow {
    qint64 slot = 0;
    qint64 elapsedMs = 0; // from the series' start, on the monotonic clock
    QDateTime time;       // local
    ExchangeText::Result result = ExchangeText::Result::Ok;
    QStringList values; // one per column, empty where the row has none
    QString sent;
    QString received; // the exchange's characters, then any that came during its lockout
    qsizetype discarded =
        -1; // characters that came outside any exchange before it; none: no exchange
    TransactionOutcome outcome;
    QByteArray after; // the characters that came during its lockout, after its reads
};

// Who is given each row, in order, once it is whole.
class SeriesObserver {
public:
    virtual ~SeriesObserver() = default;
    virtual void Row(const SeriesRow &row) = 0;
};
