/*
 * Turns an exchange and its outcome into the strings shown to the user, keeping no state and
 * reading bytes as Latin-1, one character each, so that no byte is refused.
 */
#include "ExchangeText.h"

#include "Session.h"

namespace ExchangeText {

QString Trace(const TransactionOutcome &outcome) {
    QStringList texts;
    for (const QByteArray &characters : outcome.trace)
        texts << QLatin1Char('$') + QString::fromLatin1(characters);
    return texts.join(QLatin1Char(' '));
}

QStringList Readings(const Exchange &exchange, const TransactionOutcome &outcome) {
    QStringList lines;
    // Replies of a failed exchange are never turned into readings: the list comes back empty.
    if (outcome.status != TransactionOutcome::Status::Done)
        return lines;
    for (int line = 0; line < exchange.readings.size(); ++line)
        lines << ReadingText(exchange, line, outcome.replies);
    return lines;
}

QString Status(const Exchange &exchange, const TransactionOutcome &outcome) {
    if (outcome.status == TransactionOutcome::Status::Done) {
        // The infra-red fetch has no closing report; its row says what came.
        return exchange.frame == Exchange::Frame::Request
                   ? QStringLiteral("Réponse reçue.")
                   : QString::fromUtf8(WindowText::SuccessStatus);
    }
    // Each outcome other than Done shares this one text; the cause is not told here.
    return QString::fromUtf8(WindowText::FailureStatus);
}

QString Bytes(const QList<QByteArray> &bytes) {
    QStringList texts;
    for (const QByteArray &characters : bytes)
        texts << QString::fromLatin1(characters);
    return texts.join(QLatin1Char(' '));
}

} // namespace ExchangeText
