/*
 * Reads a series' CSV file back into a Chart without holding the whole file. FileDoor passes
 * pieces to CsvRows, which calls back with the header, with each row, or with the start of a row
 * that is too long. Header() records where the columns are, and Row() depends on those positions.
 * A row that fails a check goes to LeaveOut() and reading goes on, while a header lacking a needed
 * column throws and ends it.
 */
#include "SeriesCsvReader.h"

#include "CsvColumns.h"
#include "CsvRows.h"
#include "Exception.h"
#include "ExchangeText.h"
#include "FileDoor.h"
#include "Legible.h"

#include <QTimeZone>
#include <algorithm>

namespace {

constexpr qint64 MaxCsvBytes = 256LL << 20;
// How much of a row the messages quote, and how many rows they tell.
constexpr qsizetype ExcerptChars = 120;
constexpr int ToldRows = 10;

// A row of the file as a message quotes it: legible, cut short, in guillemets.
QString Excerpt(QByteArrayView row) {
    // One byte beyond the limit is passed on so that Legible() can see that the text was cut and
    // end it with "…": a 200-byte ASCII row gives it 121 characters against 120. The min keeps
    // first() within a shorter row.
    return QStringLiteral("« %1 »").arg(
        Legible(row.first(std::min(row.size(), ExcerptChars + 1)), ExcerptChars));
}

[[noreturn]] void Fail(const QString &path, const QString &why) {
    throw Exception(QStringLiteral("%1 : %2").arg(Shown(path), why));
}

// A row's date and time from its "heure" and "fuseau" fields, of either form: invalid when they
// are not one.
QDateTime Clock(QByteArrayView time, QByteArrayView zone) {
    // These lengths are those of "2024-05-01 10:20:30.123" and "UTC+02:00"; they make the fixed
    // positions used below valid.
    if (time.size() != 23 || zone.size() != 9 || !zone.startsWith("UTC"))
        return {};
    QByteArray text = time.toByteArray();
    // The separators are overwritten whatever they were, so that both forms of the file parse as
    // one ISO date.
    text[10] = 'T';
    text[19] = '.';
    const QDateTime local = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
    const QByteArray offset = zone.sliced(3).toByteArray();
    bool hours = false;
    bool minutes = false;
    const int h = offset.mid(1, 2).toInt(&hours);
    const int m = offset.mid(4, 2).toInt(&minutes);
    if (!local.isValid() || !hours || !minutes || (offset[0] != '+' && offset[0] != '-') ||
        offset[3] != ':' || h > 14 || m > 59)
        return {};
    // The sign applies to hours and minutes together: "UTC-03:30" gives -(10800 + 1800), or -12600
    // seconds.
    const int seconds = (offset[0] == '-' ? -1 : 1) * (h * 3600 + m * 60);
    return QDateTime(local.date(), local.time(), QTimeZone(seconds));
}

} // namespace

Chart SeriesCsvReader::Read(const QString &path, Skipped &skipped) {
    SeriesCsvReader reader(path, skipped);
    CsvRows rows(
        [&reader](const QStringList &header) { reader.Header(header); },
        [&reader](const CsvDialect::Reader &row, qint64 line) { reader.Row(row, line); },
        [&reader](qint64 line, QByteArrayView start) {
            reader.LeaveOut(
                line, QStringLiteral("trop longue (plus de %1 Mo)").arg(CsvRows::MaxRowBytes >> 20),
                start);
        });
    FileDoor::ReadPieces(path, MaxCsvBytes,
                         QStringLiteral("fichier de plus de %1 Mo").arg(MaxCsvBytes >> 20),
                         [&rows](QByteArrayView piece) { rows.Add(piece); });
    rows.End();
    return std::move(*reader.chart_);
}

// The three status names are converted to UTF-8 once, to be compared with the bytes of each row's
// status field.
SeriesCsvReader::SeriesCsvReader(const QString &path, Skipped &skipped)
    : path_(path), skipped_(skipped), ok_(ExchangeText::Name(ExchangeText::Result::Ok).toUtf8()),
      skip_(ExchangeText::Name(ExchangeText::Result::Skipped).toUtf8()),
      doubt_(ExchangeText::Name(ExchangeText::Result::Doubtful).toUtf8()) {}

void SeriesCsvReader::Header(const QStringList &header) {
    // indexOf gives -1 for an absent column. The slot and the zone may be absent, and Row() tests
    // for that; the other four are required.
    time_ = header.indexOf(CsvColumns::Time);
    status_ = header.indexOf(CsvColumns::Status);
    command_ = header.indexOf(CsvColumns::Command);
    clock_ = header.indexOf(CsvColumns::Clock);
    zone_ = header.indexOf(CsvColumns::Zone);
    slot_ = header.indexOf(CsvColumns::Slot);
    fields_ = header.size();
    if (time_ < 0 || status_ < 0 || command_ < 0 || clock_ < 0)
        Fail(path_, QStringLiteral("ce n'est pas le fichier CSV d'une série de velanor-cli"));
    QStringList readings;
    // Readings are recognised by name over all exchanges up to Slaves, since the header does not
    // say which one the file holds. An exchange placed after Slaves in the enum would not be
    // found.
    for (int id = 0; id <= static_cast<int>(ExchangeId::Slaves); ++id)
        for (const ExchangeText::Column &column : ExchangeText::Columns(ExchangeId(id)))
            readings << column.name;
    // The first column of a given name wins. columns_ and names_ grow together, so that one index
    // serves both in Values().
    for (qsizetype c = 0; c < header.size(); ++c)
        if (readings.contains(header.at(c)) && !names_.contains(header.at(c))) {
            columns_ << c;
            names_ << header.at(c);
        }
    // The title is filled in by Row(), from the first row the chart accepts.
    chart_.emplace(Chart::Title(QString(), QString()), names_);
}

void SeriesCsvReader::Row(const CsvDialect::Reader &reader, qint64 line) {
    const std::vector<QByteArrayView> &field = reader.Fields();
    if (reader.FieldCount() == 1 && field.front().isEmpty())
        return; // a blank line holds no row
    if (!reader.Whole())
        return LeaveOut(line, QStringLiteral("incomplète"), reader.Text());
    // Besides telling a damaged row, this makes the recorded positions valid indexes into `field`
    // for the rest of the method.
    if (reader.FieldCount() != fields_)
        return LeaveOut(line,
                        QStringLiteral("illisible (%1 champs au lieu de %2)")
                            .arg(reader.FieldCount())
                            .arg(fields_),
                        reader.Text());
    const std::optional<double> seconds = CsvDialect::Number(field[time_]);
    if (!seconds || *seconds < 0)
        return LeaveOut(line,
                        QStringLiteral("illisible (temps (s) n'est pas un nombre fini positif)"),
                        reader.Text());
    if (!Values(reader, line))
        return;
    bool numbered = false;
    // Without a slot column, or with a slot that is not a number, `numbered` stays false and the
    // chart gets no slot rather than 0.
    const qint64 number = slot_ < 0 ? 0 : CsvDialect::Unquoted(field[slot_]).toLongLong(&numbered);
    const QByteArray state = CsvDialect::Unquoted(field[status_]);
    const QByteArray when = CsvDialect::Unquoted(field[clock_]);
    const std::optional<qint64> slotted = numbered ? std::optional(number) : std::nullopt;
    // The date is worked out only for a row that starts a run in a file with a zone column; other
    // rows pass an invalid QDateTime.
    const bool starts = zone_ >= 0 && chart_->Starts(*seconds, slotted);
    // A status that is none of the three known names is marked as failed, so an unknown one does
    // not lose the row.
    if (!chart_->Add(*seconds, values_,
                     state == ok_      ? Chart::Mark::None
                     : state == skip_  ? Chart::Mark::Skipped
                     : state == doubt_ ? Chart::Mark::Doubtful
                                       : Chart::Mark::Failed,
                     slotted,
                     starts ? Clock(when, CsvDialect::Unquoted(field[zone_])) : QDateTime()))
        return LeaveOut(line, QStringLiteral("illisible (temps (s) au-delà de l'axe)"),
                        reader.Text());
    if (!titled_) {
        // The first 19 characters drop the milliseconds: "2024-05-01T10:20:30.123" becomes
        // "2024-05-01 10:20:30", the form SeriesChart gives its titles.
        chart_->Retitle(CsvDialect::Unquoted(field[command_]), when.left(19).replace('T', ' '));
        titled_ = true;
    }
}

bool SeriesCsvReader::Values(const CsvDialect::Reader &reader, qint64 line) {
    const std::vector<QByteArrayView> &field = reader.Fields();
    values_.clear();
    for (qsizetype c = 0; c < columns_.size(); ++c) {
        values_ << Chart::Value(names_[c], field[columns_[c]]);
        // An empty field is accepted, as failed and skipped rows have them. Text that gives no
        // value rejects the whole row, not just that reading.
        if (!field[columns_[c]].isEmpty() && !values_.back()) {
            LeaveOut(line, QStringLiteral("illisible (%1 n'est pas un nombre fini)").arg(names_[c]),
                     reader.Text());
            return false;
        }
    }
    return true;
}

void SeriesCsvReader::LeaveOut(qint64 line, const QString &why, QByteArrayView text) {
    // The count rises for each row left out, but only the first ten are quoted: 25 bad rows give a
    // count of 25 and 10 messages.
    if (skipped_.count++ < ToldRows)
        skipped_.first << QStringLiteral("ligne %1 %2 : %3").arg(line).arg(why, Excerpt(text));
}
