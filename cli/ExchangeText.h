#pragma once

#include "Exchange.h"
#include "Transaction.h"

#include <QString>
#include <QStringList>

// An exchange as the window shows it, in text: the trace, the reading lines, the status line.
namespace ExchangeText {
QString Trace(const TransactionOutcome &outcome); // "$02 $02 $1A $7F"
QStringList Readings(const Exchange &exchange, const TransactionOutcome &outcome);
QString Status(const Exchange &exchange, const TransactionOutcome &outcome);
// The bytes of a list, separated by blanks, as they went or came.
QString Bytes(const QList<QByteArray> &bytes);
} // namespace ExchangeText
