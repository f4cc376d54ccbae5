#include "CsvDialect.h"

#include <algorithm>
#include <cmath>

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
    const int minutes = local.offsetFromUtc() / 60;
    return QStringLiteral("UTC%1%2:%3")
        .arg(minutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(std::abs(minutes) / 60, 2, 10, QLatin1Char('0'))
        .arg(std::abs(minutes) % 60, 2, 10, QLatin1Char('0'));
}

CsvDialect::Reader::Reader(QByteArrayView bytes) : bytes_(bytes) {
    if (bytes_.startsWith(QByteArrayView(ByteOrderMark)))
        at_ = ByteOrderMark.size();
    // A spreadsheet may save either form with the mark: the header tells them apart.
    QByteArrayView header = bytes_.sliced(at_);
    const qsizetype end = header.indexOf('\n');
    if (end >= 0)
        header.truncate(end);
    const Kind kind = header.count(';') > header.count(',') ? Kind::Spreadsheet : Kind::Rfc4180;
    separator_ = CsvDialect(kind).Separator().toLatin1();
}

bool CsvDialect::Reader::Next(qsizetype maxFields) {
    fields_.clear();
    count_ = 0;
    if (at_ >= bytes_.size())
        return false;
    line_ = next_;
    const qsizetype start = at_;
    qsizetype field = at_;
    bool quoted = false;
    const auto keep = [&](qsizetype end) {
        if (count_++ < maxFields)
            fields_.push_back(bytes_.sliced(field, end - field));
    };
    for (; at_ < bytes_.size(); ++at_) {
        const char c = bytes_[at_];
        if (c == '\n')
            ++next_;
        if (c == '"') {
            quoted = !quoted; // a doubled quote inside quotes closes and opens again
        } else if (quoted) {
            continue;
        } else if (c == separator_) {
            keep(at_);
            field = at_ + 1;
        } else if (c == '\n') {
            const qsizetype end = at_ > field && bytes_[at_ - 1] == '\r' ? at_ - 1 : at_;
            keep(end);
            row_ = bytes_.sliced(start, end - start);
            ++at_;
            whole_ = true;
            return true;
        }
    }
    keep(at_);
    row_ = bytes_.sliced(start);
    whole_ = false;
    return true;
}

QByteArray CsvDialect::Unquoted(QByteArrayView field) {
    if (!field.contains('"'))
        return field.toByteArray();
    QByteArray text;
    bool quoted = false;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != '"')
            text += field[i];
        else if (quoted && i + 1 < field.size() && field[i + 1] == '"')
            text += field[++i];
        else
            quoted = !quoted;
    }
    return text;
}

std::optional<double> CsvDialect::Number(QByteArrayView field) {
    // Longer than any number written in full: no need to read it.
    constexpr qsizetype Longest = 400;
    if (field.size() > Longest)
        return std::nullopt;
    QByteArray text = Unquoted(field);
    text.replace(',', '.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}
