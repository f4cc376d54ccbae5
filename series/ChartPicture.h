#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>
#include <vector>

// A chart laid out once, as what is drawn, in the chart's own space (Width × Height, y down):
// the SVG file is written from it and the window paints it, so both show the same thing. Items
// are drawn in their order, each over those before. Colours are "#rrggbb"; an empty colour is
// none (a text's: black).
//
// It also keeps, for each slice of time that has rows, where it lies across and what it held,
// so that a view can tell what lies under a point of the chart.
class ChartPicture {
public:
    // Which coordinates the layout computed (written to a tenth of a unit in the SVG file) rather
    // than took from its frame (written whole).
    enum class Precision { Whole, TenthsX, TenthsY };

    struct Line {
        QPointF from, to;
        QString colour;
        double width = 1;
        Precision precision = Precision::Whole;
        bool alone = false; // the SVG file ends a line of its text after it
        bool operator==(const Line &) const = default;
    };
    struct Text {
        QPointF at; // the start, middle or end of its baseline, as `anchor` says
        QString text;
        enum class Anchor { Start, Middle, End } anchor = Anchor::Start;
        double size = 13; // in the chart's units
        QString colour;
        double rotation = 0; // degrees, clockwise, about `at`
        QString name;        // its class in the SVG file
        Precision precision = Precision::Whole;
        bool operator==(const Text &) const = default;
    };
    // The plotting area, framed: the times and values below are given at its edges.
    struct Area {
        QRectF rect;
        QString stroke;
        bool operator==(const Area &) const = default;
    };
    // Straight pieces through points, each piece apart. `round`: round caps and joins, so that a
    // piece of one point is a dot as wide as the line; flat ends otherwise. `ticks`: each piece
    // is a vertical tick from its first point to its second.
    struct Path {
        std::vector<std::vector<QPointF>> pieces;
        QString colour;
        double width = 1;
        QList<double> dashes; // on, off… in the chart's units; none: solid
        bool round = false;
        bool ticks = false;
        QString name; // its class in the SVG file
        bool operator==(const Path &) const = default;
    };
    // A reading's line: its path and dots of `radius` at its points, in its colour.
    struct Trace {
        QString name;
        QString colour;
        Path path;
        std::vector<QPointF> dots;
        double radius = 2.5;
        bool operator==(const Trace &) const = default;
    };
    using Item = std::variant<Line, Text, Area, Path, Trace>;

    enum class Scale { Byte, Clock, State };
    // Doubtful: the exchange read its values, but characters came after them.
    enum class Mark { None, Failed, Skipped, Doubtful };
    // A slice of time with rows: where it lies across, the time of its last row, its readings'
    // last values (none where it has none), and the gravest of its marks: a row that failed, a
    // doubtful one, a skipped slot.
    struct Slice {
        double x = 0;
        double seconds = 0;
        std::vector<std::optional<double>> values;
        Mark mark = Mark::None;
    };

    double width = 0;
    double height = 0;
    QString background;
    QString font; // the families, in the order of preference
    std::vector<Item> items;
    // The plotting area's edges: times in seconds, values where the chart has a value axis.
    double t0 = 0;
    double t1 = 1;
    std::optional<double> v0, v1;
    // The readings drawn, in the order of the slices' values, and how their values read.
    QStringList readings;
    Scale scale = Scale::Byte;
    std::vector<Slice> slices; // in the order of x

    QByteArray Svg() const;
    // Whether `other` draws the same picture, whatever its slices tell.
    bool Draws(const ChartPicture &other) const;
    // The slice nearest across to `x`, within `reach`: none where none is.
    const Slice *Nearest(double x, double reach) const;
    // What a view says of a slice: its time, each reading's value, and its status.
    QString Tip(const Slice &slice) const;
    // A number as the chart writes it, on its axes and in its tips: up to ten significant
    // digits, with a decimal comma.
    static QString Number(double value);
};
