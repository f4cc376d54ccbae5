#pragma once

#include "ChartPicture.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The chart of a series, laid out as a picture (ChartPicture.h) and written from it as SVG text,
// against the time since the series' first start: a line per byte read (its value from 0 to 255
// upwards), the board's clock as a time of day from 0 h to 24 h, the slaves' states as a strip
// each; failed exchanges, doubtful ones (drawn with their values) and skipped slots marked above
// the area at their time, and a failure also by a band across it. The plotting area is the
// rectangle "zone"; its data-t0 and data-t1 attributes give the times at its edges in seconds,
// data-v0 and data-v1 the values at its bottom and top where the chart has a value axis.
//
// Its cost stays flat however long the series: it keeps, for each of a fixed number of slices
// of time narrower than a pixel, the first, lowest, highest and last point of each line
// and the marks that fell in it; when the series outgrows the slices, each takes the time of
// two. Adding a row costs the same at any length, and drawing costs the number of slices.
class Chart {
public:
    using Mark = ChartPicture::Mark;

    Chart(const QString &title, const QStringList &readings);
    // The title of the series of `command` whose first row came at `start`.
    static QString Title(const QString &command, const QString &start);
    // Titles the chart as Title does, from a file's bytes as they are: made legible when drawn.
    void Retitle(const QByteArray &command, const QByteArray &start);
    // The value of the reading `column` from its text in a series' row, for Add: none for an
    // empty field; for the clock's and the slaves' replies, which are text, NaN when the text is
    // not an hour, a minute or a state (drawn as none, and told in a note).
    static std::optional<double> Value(const QString &column, QByteArrayView text);
    // A row: its elapsed time, a value per reading (none where the row has none), its slot and
    // its date and time where known. A run appended to the same file starts where the slot does
    // not grow (where the time goes back, without slots): it is drawn apart, at its own start
    // after the first's by the date and time, never over the run before. Only finite numbers
    // are drawn: false, and nothing added, for a time that is not a finite number of seconds
    // from 0 or that falls beyond the largest number once the runs are laid out.
    bool Add(double seconds, const QList<std::optional<double>> &values, Mark mark,
             std::optional<qint64> slot = std::nullopt, const QDateTime &clock = {});
    // Whether a row of this time and slot would start a run: only then is its clock read.
    bool Starts(double seconds, std::optional<qint64> slot) const;
    qint64 Rows() const { return rows_; }
    // The chart as drawn now, and that picture as an SVG file's text.
    ChartPicture Picture() const;
    QByteArray Svg() const;
    // Writes `svg` to `path`, replacing the file in one step through the door (FileDoor.h): a
    // reader sees the old chart or the new one, never a part. Raises Exception.
    static void Save(const QString &path, const QByteArray &svg);

private:
    using Scale = ChartPicture::Scale;
    // What a line draws: one reading, or the clock's hours with its minutes.
    struct Trace {
        QString name;
        Scale scale = Scale::Byte;
        qsizetype column = 0;
        qsizetype minutes = -1;
        int lane = 0; // a slave's strip, from the top
    };
    struct Point {
        double seconds = 0;
        double value = 0;
        qint64 order = 0; // the row's, which orders rows of the same time
        qint64 run = 0;
    };
    // A line's points within a slice; `gap`: a row of the slice has no value for it.
    struct Cell {
        Point first, low, high, last;
        bool any = false;
        bool gap = false;
    };
    // The marks within a slice: how many, and the time of the first.
    struct Marks {
        qint64 failed = 0;
        qint64 skipped = 0;
        qint64 starts = 0;
        qint64 doubtful = 0;
        double failedAt = 0;
        double skippedAt = 0;
        double startsAt = 0;
        double doubtfulAt = 0;
    };
    struct Axis {
        double span = 1; // seconds at the right edge
        double step = 1; // seconds between ticks
        double unit = 1; // seconds in the unit the ticks are labelled in
        QString name;
    };

    void Keep(double seconds, const QList<std::optional<double>> &values, Mark mark, bool starts);
    void Widen();
    static void Take(Cell &cell, const Point &point);
    std::optional<double> TraceValue(const Trace &trace,
                                     const QList<std::optional<double>> &values) const;
    Axis TimeAxis() const;
    void Header(ChartPicture &picture) const;
    void Axes(ChartPicture &picture, const Axis &axis) const;
    void ValueAxis(ChartPicture &picture) const;
    void Lines(ChartPicture &picture, double span) const;
    ChartPicture::Trace Line(size_t trace, double span) const;
    void Ticks(ChartPicture &picture, double span) const;
    void Legend(ChartPicture &picture) const;
    void Note(ChartPicture &picture) const;
    void Contents(ChartPicture &picture, double span) const;
    double X(double seconds, double span) const;
    double Y(const Trace &trace, double value) const;
    static QByteArray Title(const QByteArray &command, const QByteArray &start);

    // Bytes from the file as they were: made legible when drawn.
    QByteArray title_;
    QStringList readings_;
    std::vector<Trace> traces_;
    // The slices: each `width_` seconds, a cell per trace and its marks.
    double width_;
    std::vector<Cell> cells_;
    std::vector<Marks> marks_;
    qsizetype used_ = 0;
    qint64 rows_ = 0;
    qint64 failed_ = 0;
    qint64 skipped_ = 0;
    qint64 doubtful_ = 0;
    qint64 unreadable_ = 0;
    // The runs: how many, the last's start, where the current one is laid, where all end.
    qint64 runs_ = 0;
    QString lastStart_;
    std::optional<qint64> firstStartMs_;
    double offset_ = 0;
    double end_ = 0;
    double lastSeconds_ = 0;
    std::optional<qint64> slot_;
};
