/*
 * Writes and reads CSV tables in two forms: one with commas and decimal points, the other for
 * spreadsheets, with a byte order mark, semicolons and decimal commas. The kind held by the object
 * settles the form of what is written, and Line() passes its fields through Field() before joining
 * them. Read() works the other way: it finds the kind from the bytes, then splits the text with
 * that kind's separator.
 */
#include "CsvDialect.h"

#include <algorithm>

namespace {

const QByteArray ByteOrderMark = "\xEF\xBB\xBF";

} // namespace

QByteArray CsvDialect::Start() const {
    return kind_ == Kind::Spreadsheet ? ByteOrderMark : QByteArray();
}

QChar CsvDialect::Separator() const {
    return kind_ == Kind::Spreadsheet ? QLatin1Char(';') : QLatin1Char(',');
}

// A spreadsheet takes a field that starts with "=", "+", "-" or "@" as a formula: such a field
// (only the board's characters can be one) starts with an apostrophe there, as typed text does.
QString CsvDialect::Field(const QString &text) const {
    QString field = text;
    static const QString formula = QStringLiteral("=+-@");
    if (kind_ == Kind::Spreadsheet && !field.isEmpty() && formula.contains(field.front()))
        field.prepend(QLatin1Char('\''));
    // Either separator is quoted in either form, so that a reader told to split on both (as
    // LibreOffice can be) reads each form right.
    static const QString special = QStringLiteral(",;\"\r\n");
    const bool quoted =
        std::any_of(field.begin(), field.end(), [](QChar c) { return special.contains(c); });
    if (!quoted)
        return field;
    // Quotes inside the field are doubled so that they do not end it: a"b becomes "a""b".
    return QLatin1Char('"') + field.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QByteArray CsvDialect::Line(const QStringList &fields) const {
    QStringList line;
    for (const QString &field : fields)
        line << Field(field);
    return line.join(Separator()).toUtf8() + "\r\n";
}

QString CsvDialect::Seconds(qint64 ms) const {
    // The remainder is padded to three digits, or 1005 ms would read as 1.5 instead of 1.005.
    return QStringLiteral("%1%2%3")
        .arg(ms / 1000)
        .arg(kind_ == Kind::Spreadsheet ? QLatin1Char(',') : QLatin1Char('.'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// Without the offset, which spreadsheets do not read: it has a column of its own.
QString CsvDialect::Time(const QDateTime &local) const {
    return local.toString(kind_ == Kind::Rfc4180 ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                                 : QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz"));
}

QString CsvDialect::Zone(const QDateTime &local) {
    // The sign is written apart from the digits, since the hours alone can lose it: -30 minutes
    // gives UTC-00:30.
    const int minutes = local.offsetFromUtc() / 60;
    return QStringLiteral("UTC%1%2:%3")
        .arg(minutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(std::abs(minutes) / 60, 2, 10, QLatin1Char('0'))
        .arg(std::abs(minutes) % 60, 2, 10, QLatin1Char('0'));
}

std::optional<CsvDialect::Table> CsvDialect::Read(const QByteArray &bytes) {
    Table table;
    QByteArray data = bytes;
    if (data.startsWith(ByteOrderMark)) {
        data.remove(0, ByteOrderMark.size());
        table.kind = Kind::Spreadsheet;
    }
    const QString text = QString::fromUtf8(data);
    const QString header = text.section(QLatin1Char('\n'), 0, 0);
    // A file without the mark still counts as a spreadsheet's when its first line holds more
    // semicolons than commas.
    if (header.count(QLatin1Char(';')) > header.count(QLatin1Char(',')))
        table.kind = Kind::Spreadsheet;
    const QChar separator = CsvDialect(table.kind).Separator();
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Between quotes, separators and line breaks are plain text; a doubled quote gives one
            // quote, and the index skips the second.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"'))
                field += text[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                field += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == separator) {
            row << std::exchange(field, {});
        } else if (c == QLatin1Char('\n')) {
            // Rows may end in CR LF or in LF alone.
            if (field.endsWith(QLatin1Char('\r')))
                field.chop(1);
            row << std::exchange(field, {});
            table.rows << std::exchange(row, {});
        } else {
            field += c;
        }
    }
    // The last row must end with a line feed too: "a,b\n1,2" is refused as cut short, and so is
    // empty input.
    if (quoted || !field.isEmpty() || !row.isEmpty() || table.rows.isEmpty())
        return std::nullopt; // not whole rows
    return table;
}

std::optional<double> CsvDialect::Number(const QString &text) {
    bool ok = false;
    // Both decimal forms are read, "1,5" and "1.5"; a comma that groups thousands is not, as
    // "1,234.5" becomes "1.234.5" and fails.
    const double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}
