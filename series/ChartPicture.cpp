/*
 * Writes a laid-out chart as SVG text and answers what a view asks about a point of it. Svg()
 * writes the root element and the background, then passes the items in order to Writer, which
 * picks the helper for each item's type; path and dot coordinates go through Append(). Nearest()
 * finds a slice by binary search, so the slices must be sorted by x, and Tip() turns a slice into
 * lines of text. The picture is only read here, so its fields must be filled beforehand.
 */
#include "ChartPicture.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

using Precision = ChartPicture::Precision;

// A number from the chart's frame, as it is.
QString Whole(double value) {
    // By default arg() keeps six significant digits and no trailing zeros: 640 gives "640", 2.5
    // gives "2.5".
    return QStringLiteral("%1").arg(value);
}

QString Tenths(double value) {
    return QString::number(value, 'f', 1);
}

// At most one axis is written to a tenth: under TenthsX, 12.34 gives "12.3" here while Y() uses
// Whole().
QString X(double value, Precision precision) {
    return precision == Precision::TenthsX ? Tenths(value) : Whole(value);
}

QString Y(double value, Precision precision) {
    return precision == Precision::TenthsY ? Tenths(value) : Whole(value);
}

// A path's coordinate to a tenth, as Tenths() writes it, without its cost: a chart writes
// thousands. Coordinates lie within the picture, far from the integers' limits.
void Append(QByteArray &out, double value) {
    // Rounding happens once, to a count of tenths, which is then split: -12.34 gives -123,
    // magnitude 123, hence "-12.3".
    const qint64 tenths = std::llround(value * 10);
    // Negated as unsigned, since negating the smallest qint64 would overflow.
    const quint64 magnitude = tenths < 0 ? 0 - static_cast<quint64>(tenths) : tenths;
    char digits[24];
    // A quint64 has at most 20 digits, so the conversion fits and leaves room for the point and
    // the tenth.
    char *end = std::to_chars(digits, digits + sizeof digits, magnitude / 10).ptr;
    *end++ = '.';
    *end++ = static_cast<char>('0' + magnitude % 10);
    // The sign follows the rounded count: -0.04 becomes 0 and is written "0.0", while -0.3 keeps
    // its minus although its whole part is 0.
    if (tenths < 0)
        out += '-';
    out.append(digits, end - digits);
}

void Append(QByteArray &out, QPointF point) {
    Append(out, point.x());
    out += ' ';
    Append(out, point.y());
}

QByteArray Escaped(const QString &text) {
    return text.toHtmlEscaped().toUtf8();
}

QByteArray Svg(const ChartPicture::Line &line) {
    const Precision precision = line.precision;
    QString svg = QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\"")
                      .arg(X(line.from.x(), precision), Y(line.from.y(), precision),
                           X(line.to.x(), precision), Y(line.to.y(), precision), line.colour);
    // SVG's default stroke width is 1, so that width is left out.
    if (line.width != 1)
        svg += QStringLiteral(" stroke-width=\"%1\"").arg(Whole(line.width));
    return (svg + (line.alone ? QStringLiteral("/>\n") : QStringLiteral("/>"))).toUtf8();
}

QByteArray Svg(const ChartPicture::Text &text) {
    using Anchor = ChartPicture::Text::Anchor;
    QString svg = QStringLiteral("<text");
    if (!text.name.isEmpty())
        svg += QStringLiteral(" class=\"%1\"").arg(text.name);
    // A rotated text moves the origin to `at` and turns about it, its own x and y staying at their
    // default of 0; `precision` plays no part in this case.
    if (text.rotation != 0)
        svg += QStringLiteral(" transform=\"translate(%1 %2) rotate(%3)\"")
                   .arg(Whole(text.at.x()), Whole(text.at.y()), Whole(text.rotation));
    else
        svg += QStringLiteral(" x=\"%1\" y=\"%2\"")
                   .arg(X(text.at.x(), text.precision), Y(text.at.y(), text.precision));
    svg += QStringLiteral(" font-size=\"%1\"").arg(Whole(text.size));
    if (text.anchor != Anchor::Start)
        svg += QStringLiteral(" text-anchor=\"%1\"")
                   .arg(text.anchor == Anchor::Middle ? QStringLiteral("middle")
                                                      : QStringLiteral("end"));
    if (!text.colour.isEmpty())
        svg += QStringLiteral(" fill=\"%1\"").arg(text.colour);
    return svg.toUtf8() + '>' + Escaped(text.text) + "</text>\n";
}

QByteArray Svg(const ChartPicture::Area &area, const ChartPicture &picture) {
    // t1 gets the fewest digits that read back as the same double; Whole() would turn 1234567.5
    // into "1.23457e+06".
    QString svg = QStringLiteral("<rect id=\"zone\" x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                                 "fill=\"none\" stroke=\"%5\" data-t0=\"%6\" data-t1=\"%7\"")
                      .arg(Whole(area.rect.x()), Whole(area.rect.y()), Whole(area.rect.width()),
                           Whole(area.rect.height()), area.stroke, Whole(picture.t0),
                           QString::number(picture.t1, 'g', QLocale::FloatingPointShortest));
    // The value axis is described by both its ends or not at all.
    if (picture.v0 && picture.v1)
        svg += QStringLiteral(" data-v0=\"%1\" data-v1=\"%2\"")
                   .arg(Whole(*picture.v0), Whole(*picture.v1));
    return (svg + QStringLiteral("/>\n")).toUtf8();
}

// A tick is "M x top Vbottom"; a piece of a line "M first L first L next…" where its ends are
// round, so that a piece of one point is a line of no length, which its round cap draws, and
// "M first L next…" where they are flat.
QByteArray PathData(const ChartPicture::Path &path) {
    QByteArray d;
    for (const std::vector<QPointF> &piece : path.pieces) {
        d += d.isEmpty() ? "M" : " M";
        // Each piece must hold at least one point, since its first is read without a test.
        Append(d, piece.front());
        // Only y is taken from the last point: (10, 20) to (10, 30) gives "M10.0 20.0 V30.0".
        if (path.ticks) {
            d += " V";
            Append(d, piece.back().y());
            continue;
        }
        // A single point (5, 7) gives "M5.0 7.0 L5.0 7.0" when round, but only "M5.0 7.0" when
        // flat, which draws nothing.
        for (size_t k = path.round ? 0 : 1; k < piece.size(); ++k) {
            d += " L";
            Append(d, piece[k]);
        }
    }
    return d;
}

QByteArray Svg(const ChartPicture::Path &path) {
    QByteArray svg = "<path class=\"" + Escaped(path.name) + "\" d=\"" + PathData(path) +
                     "\" stroke=\"" + path.colour.toUtf8() + "\" stroke-width=\"" +
                     Whole(path.width).toUtf8() + '"';
    if (!path.dashes.isEmpty()) {
        QStringList dashes;
        for (const double dash : path.dashes)
            dashes << Whole(dash);
        svg += " stroke-dasharray=\"" + dashes.join(QLatin1Char(' ')).toUtf8() + '"';
    }
    return svg + "/>\n";
}

QByteArray Svg(const ChartPicture::Trace &trace) {
    const QByteArray colour = trace.colour.toUtf8();
    // The dots inherit fill and stroke from the group; the path sets its fill to none, or the area
    // its line encloses would be painted. The colour and name are the trace's, not those of its
    // path.
    QByteArray svg = "<g class=\"lecture\" data-nom=\"" + Escaped(trace.name) + "\" fill=\"" +
                     colour + "\" stroke=\"" + colour + "\"><path d=\"" + PathData(trace.path) +
                     "\" fill=\"none\" stroke-width=\"" + Whole(trace.path.width).toUtf8() +
                     (trace.path.round ? "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"/>"
                                       : "\" stroke-linejoin=\"bevel\"/>");
    const QByteArray radius = Whole(trace.radius).toUtf8();
    for (const QPointF &dot : trace.dots) {
        svg += "<circle cx=\"";
        Append(svg, dot.x());
        svg += "\" cy=\"";
        Append(svg, dot.y());
        svg += "\" r=\"" + radius + "\"/>";
    }
    return svg + "</g>\n";
}

// Each item as the SVG file has it; the plotting area with the picture's times and values.
struct Writer {
    const ChartPicture &picture;
    QByteArray &svg;

    // For an Area this overload wins over the template below, as its helper also needs the
    // picture's times and values.
    void operator()(const ChartPicture::Area &area) { svg += Svg(area, picture); }
    template <typename Item> void operator()(const Item &item) { svg += Svg(item); }
};

// Two is a minimum, not a limit: 5 gives "05", 10 in base 16 gives "0A", and a longer number keeps
// its digits.
QString TwoDigits(qint64 value, int base = 10) {
    return QStringLiteral("%1").arg(value, 2, base, QLatin1Char('0')).toUpper();
}

// The time since the first start, as the board's clock would show it past a minute.
QString Elapsed(double seconds) {
    const QString exact = QStringLiteral("%1 s").arg(ChartPicture::Number(seconds));
    // The upper bound also keeps the conversion to qint64 below within range.
    if (seconds < 60 || seconds > 1e9)
        return exact;
    const auto whole = static_cast<qint64>(seconds);
    // The first arg() fills %1, the second the three markers left: 3725.5 gives "1:02:05 (3725,5
    // s)".
    return QStringLiteral("%1:%2:%3 (%4)")
        .arg(whole / 3600)
        .arg(TwoDigits(whole / 60 % 60), TwoDigits(whole % 60), exact);
}

} // namespace

QByteArray ChartPicture::Svg() const {
    // The viewBox repeats the width and height, so one chart unit is one SVG pixel. In "100%" no
    // digit follows the sign, so arg() leaves it alone.
    QByteArray svg =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                       "viewBox=\"0 0 %1 %2\" font-family=\"%3\">\n"
                       "<rect width=\"100%\" height=\"100%\" fill=\"%4\"/>\n")
            .arg(Whole(width), Whole(height), font.toHtmlEscaped(), background)
            .toUtf8();
    for (const Item &item : items)
        std::visit(Writer{*this, svg}, item);
    return svg + "</svg>\n";
}

// The edge times and values, readings and scale are not compared either, so two pictures equal
// here may still differ in the data attributes Svg() writes.
bool ChartPicture::Draws(const ChartPicture &other) const {
    return width == other.width && height == other.height && background == other.background &&
           font == other.font && items == other.items;
}

const ChartPicture::Slice *ChartPicture::Nearest(double x, double reach) const {
    const auto after = std::lower_bound(slices.begin(), slices.end(), x,
                                        [](const Slice &slice, double x) { return slice.x < x; });
    const Slice *nearest = nullptr;
    if (after != slices.end())
        nearest = &*after;
    // The strict comparison gives a tie to the later slice: with slices at 10 and 20, x = 15 finds
    // 20 and x = 14 finds 10.
    if (after != slices.begin() && (!nearest || x - std::prev(after)->x < nearest->x - x))
        nearest = &*std::prev(after);
    // `reach` is inclusive. The pointer leads into `slices` and holds only until that vector
    // changes.
    return nearest && std::abs(nearest->x - x) <= reach ? nearest : nullptr;
}

QString ChartPicture::Tip(const Slice &slice) const {
    QStringList lines{QStringLiteral("Temps : %1").arg(Elapsed(slice.seconds))};
    for (qsizetype r = 0; r < readings.size(); ++r) {
        // A slice needs one entry for each reading, even an empty one: at() throws if it is
        // missing.
        const std::optional<double> value = slice.values.at(r);
        QString shown = QStringLiteral("—");
        if (value && scale == Scale::Clock) {
            // Hours are rounded to whole minutes before the split, so 7.9999 gives 480 and
            // "08:00", never "07:60".
            const auto minutes = std::llround(*value * 60);
            shown = QStringLiteral("%1:%2").arg(TwoDigits(minutes / 60), TwoDigits(minutes % 60));
        } else if (value && scale == Scale::State) {
            shown = TwoDigits(std::llround(*value), 16);
        } else if (value) {
            shown = Number(*value);
        }
        lines << QStringLiteral("%1 : %2").arg(readings.at(r), shown);
    }
    lines << QStringLiteral("Statut : %1")
                 .arg(slice.mark == Mark::Failed     ? QStringLiteral("échec")
                      : slice.mark == Mark::Doubtful ? QStringLiteral("douteux")
                      : slice.mark == Mark::Skipped  ? QStringLiteral("créneau sauté")
                                                     : QStringLiteral("ok"));
    return lines.join(QLatin1Char('\n'));
}

// QString::number() writes a point in any locale, so replacing it is enough; ten digits also hide
// binary noise, 0.1 + 0.2 giving "0,3".
QString ChartPicture::Number(double value) {
    return QString::number(value, 'g', 10).replace(QLatin1Char('.'), QLatin1Char(','));
}
