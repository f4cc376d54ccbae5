/*
 * Writes each row of a series to its CSV file as it is reported. The constructor gives CsvFile
 * both header forms, and file_.Header() then tells Row() which one the file has. Row() also counts
 * the exchanges written, from which Stopped() works out those missing.
 */
#include "SeriesCsv.h"

#include "CsvColumns.h"

namespace {

QList<QByteArray> Headers(const CsvDialect &dialect, ExchangeId exchange) {
    QStringList header = SeriesCsv::Header(exchange);
    const QByteArray current = dialect.Start() + dialect.Line(header);
    // The current form stays at index 0, since Row() adds the run's time only when Header() is 0.
    header.removeLast();
    return {current, dialect.Start() + dialect.Line(header)};
}

} // namespace

// dialect_ must stay declared before run_ and file_, whose initialisers use it.
SeriesCsv::SeriesCsv(const QString &path, CsvDialect::Kind kind, CsvFile::Existing existing,
                     ExchangeId exchange, const QString &command, const QDateTime &run,
                     const QString &formChoice)
    : dialect_(kind), exchange_(exchange), command_(command), run_(dialect_.Time(run)),
      file_(path, Headers(dialect_, exchange), existing, formChoice) {}

QStringList SeriesCsv::Header(ExchangeId exchange) {
    using namespace CsvColumns;
    QStringList header = {Slot, Time, Clock, Zone, Command, Status};
    for (const ExchangeText::Column &column : ExchangeText::Columns(exchange))
        header << column.name;
    return header << Sent << Received << Discarded << Run;
}

void SeriesCsv::Row(const SeriesRow &row) {
    QStringList fields = {QString::number(row.slot),
                          dialect_.Seconds(row.elapsedMs),
                          dialect_.Time(row.time),
                          CsvDialect::Zone(row.time),
                          command_,
                          ExchangeText::Name(row.result)};
    QStringList values = row.values;
    // A skipped slot comes without values; it is padded with empty fields to keep the later
    // columns in place.
    values.resize(ExchangeText::Columns(exchange_).size());
    fields << values << row.sent << row.received
           << (row.discarded < 0 ? QString() : QString::number(row.discarded));
    if (file_.Header() == 0)
        fields << run_;
    file_.Row(dialect_.Line(fields));
    // Counted after the write, so a row whose write throws is still told as missing by Stopped().
    if (row.discarded >= 0)
        ++exchanges_;
}

QString SeriesCsv::Stopped(const QString &why, qint64 exchanges) const {
    const qint64 unwritten = exchanges - exchanges_;
    if (unwritten <= 0)
        return why;
    return QStringLiteral("%1 ; %2 échange(s) de plus ont eu lieu avec la carte sans être "
                          "écrits dans le fichier")
        .arg(why)
        .arg(unwritten);
}
