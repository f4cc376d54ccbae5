#pragma once

#include "Exchange.h"
#include "Transaction.h"

#include <QString>
#include <QStringList>

// An exchange in text: the trace, the reading lines, and how a series judges the replies. The
// window counts a short reply as done; a series does not: each reply must be two hexadecimal
// digits. Every character from the board is shown through Printable().
namespace ExchangeText {

// Skipped is a series' slot in which no exchange started: the board was still busy. Doubtful is an
// exchange after whose reads characters came during the board's lockout: its reply may have come
// late, or been another's.
enum class Result {
    Ok,
    NoEcho,
    WrongEcho,
    NoReply,
    ShortReply,
    Unreadable,
    Doubtful,
    Busy,
    PortClosed,
    PortError, // the serial layer failed: the series stops
    Skipped,
};

Result Judge(const Exchange &exchange, const TransactionOutcome &outcome);
// The result's name in a CSV row's status: "ok", "pas d'écho", "réponse courte"…
QString Name(Result result);
// The exit status of one exchange: 0 done (or skipped), 1 failed transmission, 3 port error,
// 5 short, unreadable or doubtful reply.
int ExitStatus(Result result);

QString Trace(const TransactionOutcome &outcome); // "$02 $02 $1A $7F"
// The reading lines of an exchange whose replies all came whole.
QStringList Readings(const Exchange &exchange, const TransactionOutcome &outcome);
// For a reply that is short or unreadable: what came, against what was expected.
QString ReplyFault(const Exchange &exchange, const TransactionOutcome &outcome, Result result);
// For a failed transmission: a wrong echo named against the code sent, else the window's text.
QString TransmissionFault(const Exchange &exchange, const TransactionOutcome &outcome,
                          Result result);
// The bytes of a list, separated by blanks, as they went or came.
QString Bytes(const QList<QByteArray> &bytes);

// One column of a series per reply: its name, and whether the reply is a quantity (written as
// the byte's value) or text kept as received (the clock's digits, the slaves' states).
struct Column {
    QString name;
    bool number = false;
};
QList<Column> Columns(ExchangeId id);
// The replies of a judged exchange in the columns' form; empty fields when it failed. A doubtful
// exchange read its replies whole and on time: it keeps them.
QStringList Values(ExchangeId id, const TransactionOutcome &outcome, Result result);

} // namespace ExchangeText
