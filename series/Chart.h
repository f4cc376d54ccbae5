#pragma once

#include "CsvDialect.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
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
    // A row: its elapsed time, a value per reading (none where the row has none), its slot where
    // known. A run appended to the same file starts where the slot or the time goes back, and is
    // drawn apart. Only finite numbers are drawn: false, and nothing added, for a time that is
    // not a finite number of seconds from 0; a value that is not finite counts as none.
    bool Add(double seconds, const QList<std::optional<double>> &values, Mark mark,
             std::optional<qint64> slot = std::nullopt);
    QByteArray Svg() const;

    // The rows of a CSV file left out of its chart: how many, and what the first few were.
    struct Skipped {
        qint64 count = 0;
        QStringList first;
    };
    // The chart of a series' CSV file of either form, from its bytes: a row that cannot be read
    // is left out and told in `skipped`. Raises Exception for a file that is not a series'.
    static Chart FromCsv(QByteArrayView csv, const QString &path, Skipped &skipped);
    // Writes `svg` to `path`, replacing the file in one step through the door (FileDoor.h): a
    // reader sees the old chart or the new one, never a part. Raises Exception.
    static void Save(const QString &path, const QByteArray &svg);
    // A series' CSV file, which anyone may have put there, read through the door: a regular
    // file of at most `maxBytes`. Raises Exception.
    static QByteArray ReadCsv(const QString &path, qint64 maxBytes);

private:
    QString Lines(double span) const;
    QString Sorted(qsizetype reading, double span) const;
    QString Marks(double span) const;
    QString Axes(double span) const;
    QString Legend() const;
    qint64 Count(Mark mark) const;
    double X(double seconds, double span) const;
    static double Y(double value);
    static QByteArray Title(const QByteArray &command, const QByteArray &start);

    // Bytes from the file as they were: made legible when drawn.
    QByteArray title_;
    QStringList readings_;
    // A row takes a few bytes whatever the file: its time, its flags (its mark, whether a run
    // starts there), and per reading its value in 1/256ths, clamped to the drawn 0 to 255.
    std::deque<double> seconds_;
    std::deque<quint8> flags_;
    std::deque<quint16> values_;
    std::optional<qint64> slot_;
};
