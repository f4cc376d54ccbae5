#pragma once

#include "CsvDialect.h"
#include "CsvFile.h"
#include "Exchange.h"
#include "SeriesRow.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// A series' rows in its CSV file, each on disk when it comes. The last column, "série", is the
// local time at which the run started: the runs appended to one file (--ajouter) each start
// again from slot 0 and time 0, and this tells them apart. A file of the older form, without that
// column, is appended to in its own form. Failures raise Exception.
class SeriesCsv : public SeriesObserver {
public:
    // `formChoice`: as CsvFile takes it.
    SeriesCsv(const QString &path, CsvDialect::Kind kind, CsvFile::Existing existing,
              ExchangeId exchange, const QString &command, const QDateTime &run,
              const QString &formChoice);
    void Row(const SeriesRow &row) override;
    // The failure `why` that stopped the series after `exchanges` exchanges, with how many of
    // them the board answered but the file holds no row for.
    QString Stopped(const QString &why, qint64 exchanges) const;
    // The names of the columns of a series of `exchange`, "série" included.
    static QStringList Header(ExchangeId exchange);

private:
    CsvDialect dialect_;
    ExchangeId exchange_;
    QString command_;
    QString run_;
    CsvFile file_;
    qint64 exchanges_ = 0; // rows written that hold an exchange
};
