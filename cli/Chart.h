#pragma once

#include "CsvDialect.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The chart of a series, in SVG written as text: one line per numeric reading against the
// elapsed time, the byte's value from 0 to 255 upwards, failed exchanges and skipped slots
// marked above the area at their time. The plotting area is the rectangle "zone"; its data-t0,
// data-t1, data-v0 and data-v1 attributes give the times and values at its edges.
class Chart {
public:
    enum class Mark { None, Failed, Skipped };

    Chart(const QString &title, const QStringList &readings);
    // The title of the series of `command` whose first row came at `start`.
    static QString Title(const QString &command, const QString &start);
    // A row: its elapsed time, a value per reading (none where the row has none).
    void Add(double seconds, const QList<std::optional<double>> &values, Mark mark);
    QByteArray Svg() const;

    // The chart of a series' CSV file of either form; raises Exception.
    static Chart FromCsv(const CsvDialect::Table &table, const QString &path);
    // Writes `svg` to `path`, replacing the file in one step through the door (FileDoor.h): a
    // reader sees the old chart or the new one, never a part. Raises Exception.
    static void Save(const QString &path, const QByteArray &svg);
    // A series' CSV file, which anyone may have put there, read through the door: a regular
    // file of at most `maxBytes`. Raises Exception.
    static QByteArray ReadCsv(const QString &path, qint64 maxBytes);

private:
    struct Row {
        double seconds = 0;
        QList<std::optional<double>> values;
        Mark mark = Mark::None;
    };
    QString Lines(double span) const;
    QString Marks(double span) const;
    QString Axes(double span) const;
    QString Legend() const;
    double X(double seconds, double span) const;
    static double Y(double value);

    QString title_;
    QStringList readings_;
    QList<Row> rows_;
};

// The command "graphique CSV SVG".
int DrawChart(const QString &csvPath, const QString &svgPath);
