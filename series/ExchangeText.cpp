/*
 * Turns the outcome of one exchange with the board into a verdict, and into the French text shown
 * or written for it. Judge() gives the verdict; Readings() calls it itself, while ExitStatus(),
 * ReplyFault(), TransmissionFault() and Values() take the Result their caller holds, which a
 * series may since have lowered to Doubtful. Columns() fixes the number and order of a series'
 * reply fields, and Values() fills that same list. Nothing is kept between calls.
 */
#include "ExchangeText.h"

#include "ExitStatus.h"
#include "Printable.h"
#include "WindowText.h"

namespace ExchangeText {

namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Judge() and ReplyFault() both count from here, at two characters a reply: an exchange that is
// not a request and reads six bytes expects six replies, so twelve characters.
int ExpectedReplies(const Exchange &exchange) {
    return exchange.frame == Exchange::Frame::Request ? 1 : exchange.Count(Exchange::Byte::Read);
}

QString Shown(const QByteArray &characters) {
    return QString::fromLatin1(Printable(characters));
}

QList<QByteArray> ShownReplies(const TransactionOutcome &outcome) {
    QList<QByteArray> shown;
    for (const QByteArray &reply : outcome.replies)
        shown << Printable(reply);
    return shown;
}

} // namespace

Result Judge(const Exchange &exchange, const TransactionOutcome &outcome) {
    switch (outcome.status) {
    case TransactionOutcome::Status::Busy:
        return Result::Busy;
    case TransactionOutcome::Status::PortClosed:
        return Result::PortClosed;
    case TransactionOutcome::Status::Failed:
        // value(0) gives an empty array when the list itself is empty, so nothing received and an
        // empty first echo are both NoEcho.
        return outcome.received.value(0).isEmpty() ? Result::NoEcho : Result::WrongEcho;
    case TransactionOutcome::Status::Done:
        break;
    }
    const int expected = ExpectedReplies(exchange);
    // value(i) is empty past the end of the list, so a missing reply adds nothing. With three
    // replies expected and only two of 2 characters received, the total of 4 is under 6 and the
    // result is ShortReply.
    qsizetype characters = 0;
    for (int i = 0; i < expected; ++i)
        characters += outcome.replies.value(i).size();
    // An exchange that expects no reply passes this test with zero characters and ends as Ok.
    if (characters == 0 && expected > 0)
        return Result::NoReply;
    if (characters < 2 * expected)
        return Result::ShortReply;
    for (int i = 0; i < expected; ++i)
        for (const char c : outcome.replies.at(i))
            if (!IsHexDigit(c))
                return Result::Unreadable;
    return Result::Ok;
}

// SeriesCsv writes these names in the status column, and SeriesCsvReader compares rows with those
// of Ok, Skipped and Doubtful: if one of these three changes, such rows in files already written
// are read back as failed.
QString Name(Result result) {
    switch (result) {
    case Result::Ok:
        return QStringLiteral("ok");
    case Result::NoEcho:
        return QStringLiteral("pas d'écho");
    case Result::WrongEcho:
        return QStringLiteral("mauvais écho");
    case Result::NoReply:
        return QStringLiteral("pas de réponse");
    case Result::ShortReply:
        return QStringLiteral("réponse courte");
    case Result::Unreadable:
        return QStringLiteral("réponse illisible");
    case Result::Doubtful:
        return QStringLiteral("douteux");
    case Result::Busy:
        return QStringLiteral("carte occupée");
    case Result::PortClosed:
        return QStringLiteral("port fermé");
    case Result::PortError:
        return QStringLiteral("erreur du port");
    case Result::Skipped:
        return QStringLiteral("créneau sauté");
    }
    // The switch has no default, so a compiler that checks enum switches can point out a Result
    // left without a name.
    return {};
}

int ExitStatus(Result result) {
    switch (result) {
    case Result::Ok:
    case Result::Skipped:
        return Code(ExitStatus::Done);
    case Result::PortError:
        return Code(ExitStatus::Port);
    case Result::NoReply:
    case Result::ShortReply:
    case Result::Unreadable:
    case Result::Doubtful:
        return Code(ExitStatus::Reply);
    // NoEcho, WrongEcho, Busy and PortClosed end here, and so would a Result added without its own
    // case.
    default:
        return Code(ExitStatus::TransmissionFailed);
    }
}

QString Trace(const TransactionOutcome &outcome) {
    QStringList texts;
    for (const QByteArray &characters : outcome.trace)
        texts << QLatin1Char('$') + Shown(characters);
    return texts.join(QLatin1Char(' '));
}

QStringList Readings(const Exchange &exchange, const TransactionOutcome &outcome) {
    QStringList lines;
    // Judge() itself does not return Doubtful, so a late reply is not noticed here; only the
    // outcome's own faults leave the list empty.
    if (Judge(exchange, outcome) != Result::Ok)
        return lines;
    for (int line = 0; line < exchange.readings.size(); ++line)
        lines << ReadingText(exchange, line, ShownReplies(outcome));
    return lines;
}

QString ReplyFault(const Exchange &exchange, const TransactionOutcome &outcome, Result result) {
    const int expected = 2 * ExpectedReplies(exchange);
    const QString came = Shown(outcome.replies.join());
    if (result == Result::Unreadable)
        return QStringLiteral("Réponse illisible : « %1 » n'est pas fait de chiffres "
                              "hexadécimaux.")
            .arg(came);
    if (result == Result::NoReply)
        return QStringLiteral("Pas de réponse : aucun des %1 caractères attendus n'est venu.")
            .arg(expected);
    // Any result other than the two above gets this wording, so callers pass reply faults only.
    // Replies "4" and "1F" where two were expected read as 3 characters out of 4.
    return QStringLiteral("Réponse courte : %1 caractère(s) sur %2, « %3 ».")
        .arg(outcome.replies.join().size())
        .arg(expected)
        .arg(came);
}

QString TransmissionFault(const Exchange &exchange, const TransactionOutcome &outcome,
                          Result result) {
    if (result != Result::WrongEcho)
        return QString::fromUtf8(WindowText::FailureText);
    const QByteArray echo = outcome.received.value(0);
    // Only a proper beginning of the code counts as incomplete: for a code "ABCD", the echo "AB"
    // is incomplete, while "AX" or a longer echo is wrong.
    const bool part = echo.size() < exchange.code.size() && exchange.code.startsWith(echo);
    return QStringLiteral("%1 : « %2 » reçu, « %3 » attendu.")
        .arg(part ? QStringLiteral("Écho incomplet") : QStringLiteral("Mauvais écho"), Shown(echo),
             QString::fromLatin1(exchange.code));
}

QString Bytes(const QList<QByteArray> &bytes) {
    QStringList texts;
    for (const QByteArray &characters : bytes)
        texts << Shown(characters);
    return texts.join(QLatin1Char(' '));
}

// Entries follow the order of the replies, because Values() pairs column i with reply i. The names
// are also CSV headers by which SeriesCsvReader recognises readings, so a renamed column is no
// longer charted from files already written.
QList<Column> Columns(ExchangeId id) {
    switch (id) {
    case ExchangeId::Pressure:
        return {{QStringLiteral("ronflement"), true}, {QStringLiteral("pression"), true}};
    case ExchangeId::Clock:
        return {{QStringLiteral("heures carte"), false}, {QStringLiteral("minutes carte"), false}};
    case ExchangeId::StorageRead:
        return {{QStringLiteral("octet lu"), true}};
    case ExchangeId::Reception:
        return {{QStringLiteral("octet reçu"), true}};
    case ExchangeId::Slaves: {
        QList<Column> columns;
        for (int slave = 1; slave <= 6; ++slave)
            columns << Column{QStringLiteral("esclave %1").arg(slave), false};
        return columns;
    }
    default:
        return {};
    }
}

QStringList Values(ExchangeId id, const TransactionOutcome &outcome, Result result) {
    QStringList values;
    const QList<Column> columns = Columns(id);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // A failed row still gets one empty field per column, which keeps it as wide as the
        // header.
        if (result != Result::Ok && result != Result::Doubtful)
            values << QString();
        else if (columns.at(i).number)
            values << QString::number(outcome.replies.at(i).toInt(nullptr, 16));
        else
            values << Shown(outcome.replies.at(i));
    }
    return values;
}

} // namespace ExchangeText
