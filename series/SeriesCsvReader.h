#pragma once

#include "Chart.h"
#include "CsvDialect.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A series' CSV file of either form read back as its chart, a piece at a time, through the door
// (FileDoor.h): a regular file of at most a few hundred megabytes, which anyone may have put
// there.
class SeriesCsvReader {
public:
    // The rows of a CSV file left out of its chart: how many, and what the first few were.
    struct Skipped {
        qint64 count = 0;
        QStringList first;
    };
    // The chart of the file at `path`: a row that cannot be read is left out and told in
    // `skipped`. Raises Exception for a file that cannot be read or is not a series'.
    static Chart Read(const QString &path, Skipped &skipped);

private:
    SeriesCsvReader(const QString &path, Skipped &skipped);
    void Header(const QStringList &header);
    void Row(const CsvDialect::Reader &reader, qint64 line);
    // The row's readings into values_; false, and the row left out, for one that is not a number.
    bool Values(const CsvDialect::Reader &reader, qint64 line);
    void LeaveOut(qint64 line, const QString &why, QByteArrayView text);

    const QString &path_;
    Skipped &skipped_;
    std::optional<Chart> chart_; // once the header is read
    // Where the columns the chart needs are in a row, and how many fields a row has.
    qsizetype time_ = -1;
    qsizetype status_ = -1;
    qsizetype command_ = -1;
    qsizetype clock_ = -1;
    qsizetype zone_ = -1;
    qsizetype slot_ = -1;
    qsizetype fields_ = 0;
    QList<qsizetype> columns_; // the readings'
    QStringList names_;
    QList<std::optional<double>> values_;
    QByteArray ok_;
    QByteArray skip_;
    QByteArray doubt_;
    bool titled_ = false;
};
