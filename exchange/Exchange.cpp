/*
 * Describes each exchange as a row of data and turns replies into readable lines. Exchanges picks
 * the row by the numeric value of its ExchangeId, so table and enum must change together. A
 * transaction walks a row's payload byte by byte, while ReadingText fills the row's reading
 * patterns from the replies gathered so far.
 */
#include "Exchange.h"

#include <array>

namespace {

using Byte = Exchange::Byte;
constexpr Byte W = Byte::Written;
constexpr Byte R = Byte::Read;

// In the order of ExchangeId.
const std::array<Exchange, 11> &Table() {
    // Built on first use, then shared by reference for the rest of the run.
    static const std::array<Exchange, 11> table = {{
        {"09", {}, Exchange::Frame::Command, false, true, {}},
        {"01", {}, Exchange::Frame::Command, true, true, {}},
        {"00", {W, W}, Exchange::Frame::Command, true, true, {}},
        {"02",
         {R, R},
         Exchange::Frame::Command,
         true,
         false,
         {QStringLiteral("Ronflement : %1"), QStringLiteral("Pression : %2")}},
        {"03", {R, R}, Exchange::Frame::Command, true, false, {QStringLiteral("Il est %1 : %2")}},
        {"04", {W, W, R}, Exchange::Frame::Command, true, false, {}},
        {"05", {W, W, W}, Exchange::Frame::Command, true, false, {}},
        {"06", {W}, Exchange::Frame::Command, true, false, {}},
        {"0", {}, Exchange::Frame::Request, false, true, {}},
        {"07", {W}, Exchange::Frame::Command, true, false, {}},
        {"08",
         {R, R, R, R, R, R},
         Exchange::Frame::Command,
         true,
         true,
         {QStringLiteral("l'esclave 1 : %1"), QStringLiteral("l'esclave 2 : %2"),
          QStringLiteral("l'esclave 3 : %3"), QStringLiteral("l'esclave 4 : %4"),
          QStringLiteral("l'esclave 5 : %5"), QStringLiteral("l'esclave 6 : %6")}},
    }};
    return table;
}

} // namespace

const Exchange &Exchanges(ExchangeId id) {
    // at() raises std::out_of_range for an id beyond the table.
    return Table().at(static_cast<std::size_t>(id));
}

// One pass over the pattern, so a '%' inside a reply is never taken for a mark. Only one digit is
// read: "%12" would be reply 1 followed by "2".
QString ReadingText(const Exchange &exchange, int line, const QList<QByteArray> &replies) {
    const QString &pattern = exchange.readings.at(line);
    QString text;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const bool mark =
            pattern[i] == QLatin1Char('%') && i + 1 < pattern.size() && pattern[i + 1].isDigit();
        if (!mark) {
            text += pattern[i];
            continue;
        }
        // "%2" gives index 1; with a single reply received, the mark simply vanishes.
        const int reply = pattern[++i].digitValue() - 1;
        if (reply < replies.size())
            text += QString::fromLatin1(replies.at(reply));
    }
    return text;
}

QByteArray HexByte(int value) {
    // Only the low eight bits count: 10 gives "0A", 300 gives "2C".
    return QByteArray::number(value & 0xFF, 16).toUpper().rightJustified(2, '0');
}
