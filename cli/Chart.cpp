/*
 * Turns the rows of a measurement series into a standalone SVG drawing. DrawChart reads the CSV
 * bytes, has CsvDialect split them into a table, and FromCsv checks that table and feeds it row by
 * row to Add; Svg then assembles axes, lines, marks and legend as text, and Save writes the
 * result. The parts agree because they share one time span, chosen in Svg, and the same X and Y
 * mappings into a fixed plotting area. A reading is known throughout by its position: the index in
 * readings_ is also the index into each row's values and picks the colour.
 */
#include "Chart.h"

#include "Exception.h"
#include "ExchangeText.h"

#include <QFile>
#include <algorithm>
#include <cmath>

namespace {

// Pixels of the drawing. The plotting area is 660 wide (80 to 740) and 410 high (60 to 470); the
// marks sit in the strip above Top, and the time labels below Bottom.
constexpr double Width = 960;
constexpr double Height = 540;
constexpr double Left = 80;
constexpr double Right = 740; // the legend goes beyond
constexpr double Top = 60;
constexpr double Bottom = 470;
constexpr qint64 MaxCsvBytes = 256LL << 20;
// Beyond this many points a line keeps, in each column of pixels, only its extremes.
constexpr int MaxPoints = 2 * static_cast<int>(Right - Left);
// Up to this many rows, each point also gets a circle.
constexpr int MaxDots = 200;

const char *const Colours[] = {"#1f5fbf", "#2e8b57", "#e08000", "#7b3fa0", "#008b8b", "#8b4513"};
const char FailedColour[] = "#c00000";
const char SkippedColour[] = "#8c8c8c";

// Titles and names come from the CSV file or the command, so a "<" or "&" in them would break the
// XML if written as it is.
QString Escaped(const QString &text) {
    return text.toHtmlEscaped();
}

// Coordinates to a tenth of a pixel, with the decimal point SVG requires whatever the user's
// language; Label is the one that writes a comma.
QString Number(double value) {
    return QString::number(value, 'f', 1);
}

// A round step that cuts `span` into five to ten parts.
double Step(double span) {
    // The span must be above zero for the logarithm; Svg starts from 1 for that reason. For 60,
    // power is 10: steps of 1, 2 and 5 would give 60, 30 and 12 parts, so 10 is returned, for 6
    // parts.
    const double power = std::pow(10.0, std::floor(std::log10(span)));
    for (const double factor : {0.1, 0.2, 0.5, 1.0, 2.0, 5.0})
        if (span / (factor * power) <= 10)
            return factor * power;
    return 10 * power;
}

QString Label(double value) {
    // Ten significant digits hide the rounding left by adding steps: three times 0.1 sums to
    // 0.30000000000000004 and is shown as "0,3".
    return QString::number(value, 'g', 10).replace(QLatin1Char('.'), QLatin1Char(','));
}

[[noreturn]] void Fail(const QString &path, const QString &why) {
    throw Exception(QStringLiteral("%1 : %2").arg(path, why));
}

} // namespace

Chart::Chart(const QString &title, const QStringList &readings)
    : title_(title), readings_(readings) {}

QString Chart::Title(const QString &command, const QString &start) {
    return QStringLiteral("Série « %1 » du %2").arg(command, start);
}

void Chart::Add(double seconds, const QList<std::optional<double>> &values, Mark mark) {
    // Rows are kept in the order of the calls, and Lines joins them in that order, so they must
    // come in order of time.
    rows_ << Row{seconds, values, mark};
}

double Chart::X(double seconds, double span) const {
    // Linear from Left to Right: with a span of 60, 30 s falls at 80 + 0.5 * 660 = 410. The span
    // must not be zero.
    return Left + seconds / span * (Right - Left);
}

double Chart::Y(double value) {
    // SVG's y grows downwards, so 0 lies at 470 and 255 at 60. A value out of range is drawn on
    // the edge instead of outside the area.
    return Bottom - std::clamp(value, 0.0, 255.0) / 255.0 * (Bottom - Top);
}

QByteArray Chart::Svg() const {
    // Starting from 1 keeps the span above zero for a chart with no rows or with a single row at 0
    // s.
    double last = 1;
    for (const Row &row : rows_)
        last = std::max(last, row.seconds);
    // Rounded up to a whole number of steps, so that the last grid line falls on the right edge:
    // 47 s gives a step of 5 and a span of 50.
    const double span = std::ceil(last / Step(last)) * Step(last);
    QString svg = QStringLiteral(
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                      "viewBox=\"0 0 %1 %2\" font-family=\"Liberation Sans, Arial, sans-serif\">\n"
                      "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
                      "<text x=\"%3\" y=\"32\" font-size=\"18\" text-anchor=\"middle\">%4</text>\n")
                      .arg(Width)
                      .arg(Height)
                      .arg((Left + Right) / 2)
                      .arg(Escaped(title_));
    // The title was filled in last above: each chained arg() searches the text already filled in,
    // so a "%1" in an earlier title would have been replaced.
    svg += Axes(span) + Lines(span) + Marks(span) + Legend() + QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

QString Chart::Axes(double span) const {
    QString svg = QStringLiteral("<rect id=\"zone\" x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                                 "fill=\"none\" stroke=\"black\" data-t0=\"0\" data-t1=\"%5\" "
                                 "data-v0=\"0\" data-v1=\"255\"/>\n")
                      .arg(Left)
                      .arg(Top)
                      .arg(Right - Left)
                      .arg(Bottom - Top)
                      .arg(span);
    const double step = Step(span);
    // The half step of margin keeps the last grid line when the added steps overshoot the span by
    // a rounding error.
    for (double t = 0; t <= span + step / 2; t += step)
        svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%1\" y2=\"%3\" stroke=\"#e0e0e0\"/>"
                              "<text x=\"%1\" y=\"%4\" font-size=\"12\" text-anchor=\"middle\">%5"
                              "</text>\n")
                   .arg(Number(X(t, span)))
                   .arg(Top)
                   .arg(Bottom)
                   .arg(Bottom + 18)
                   .arg(Label(t));
    // Lines stop at 250, just under the top edge, which stands for 255.
    for (int v = 0; v <= 250; v += 50)
        svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#e0e0e0\"/>"
                              "<text x=\"%4\" y=\"%5\" font-size=\"12\" text-anchor=\"end\">%6"
                              "</text>\n")
                   .arg(Left)
                   .arg(Number(Y(v)))
                   .arg(Right)
                   .arg(Left - 6)
                   .arg(Number(Y(v) + 4))
                   .arg(v);
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"14\" text-anchor=\"middle\">"
                          "Temps écoulé (s)</text>\n"
                          "<text transform=\"translate(28 %3) rotate(-90)\" font-size=\"14\" "
                          "text-anchor=\"middle\">Valeur de l'octet (0 à 255)</text>\n")
               .arg((Left + Right) / 2)
               .arg(Bottom + 44)
               .arg((Top + Bottom) / 2);
    return svg;
}

// One path per reading, broken where a row has no value, with round joins and caps so that
// each point is covered however sharp the turn; past MaxPoints each column of pixels
// keeps its lowest and highest point.
QString Chart::Lines(double span) const {
    QString svg;
    // Judged on the number of rows, not on the points a reading really has, so all readings are
    // drawn in the same manner.
    const bool thin = rows_.size() > MaxPoints;
    const bool dots = rows_.size() <= MaxDots;
    for (qsizetype r = 0; r < readings_.size(); ++r) {
        const QString colour = QString::fromLatin1(Colours[r % std::size(Colours)]);
        QString path;
        QString circles;
        // Whether the path has a current point to continue from. A missing value clears it, and
        // the next point then starts a new piece with M.
        bool open = false;
        int column = -1;
        double low = 0;
        double high = 0;
        for (const Row &row : rows_) {
            // value() gives an empty optional when the row holds fewer values than there are
            // readings, which breaks the line like a missing one.
            const auto value = row.values.value(r);
            if (!value) {
                open = false;
                continue;
            }
            const double x = X(row.seconds, span);
            const double y = Y(*value);
            // In a column already begun, a point is added only if it widens the range drawn so
            // far. After y = 300, 310 is added, 305 is skipped since the line already covers it,
            // and 290 is added.
            if (thin && open && static_cast<int>(x) == column) {
                if (y < low || y > high) {
                    path += QStringLiteral(" L%1 %2").arg(Number(x), Number(y));
                    low = std::min(low, y);
                    high = std::max(high, y);
                }
                continue;
            }
            // A point alone between failures is a line of no length: its round cap draws it.
            if (open)
                path += QStringLiteral(" L%1 %2").arg(Number(x), Number(y));
            else
                path += QStringLiteral(" M%1 %2 L%1 %2").arg(Number(x), Number(y));
            if (dots)
                circles += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"2.5\"/>")
                               .arg(Number(x), Number(y));
            open = true;
            column = static_cast<int>(x);
            low = high = y;
        }
        // The four texts are replaced in one pass, so a "%" in a reading's name is not taken for a
        // marker.
        svg += QStringLiteral(
                   "<g class=\"lecture\" data-nom=\"%1\" fill=\"%2\" stroke=\"%2\">"
                   "<path d=\"%3\" fill=\"none\" stroke-width=\"2\" stroke-linejoin=\"round\" "
                   "stroke-linecap=\"round\"/>%4</g>\n")
                   .arg(Escaped(readings_.at(r)), colour, path.trimmed(), circles);
    }
    return svg;
}

// A failed exchange is a red tick above the area, a skipped slot a grey one just below it, both
// clear of the lines.
QString Chart::Marks(double span) const {
    QString failed;
    QString skipped;
    // With Top at 60, failures run from y = 40 to 48 and skipped slots from 50 to 58, so the two
    // never overlap even at the same time.
    for (const Row &row : rows_) {
        const QString x = Number(X(row.seconds, span));
        if (row.mark == Mark::Failed)
            failed += QStringLiteral(" M%1 %2 V%3").arg(x).arg(Top - 20).arg(Top - 12);
        else if (row.mark == Mark::Skipped)
            skipped += QStringLiteral(" M%1 %2 V%3").arg(x).arg(Top - 10).arg(Top - 2);
    }
    return QStringLiteral("<path class=\"échecs\" d=\"%1\" stroke=\"%2\" stroke-width=\"2\"/>\n"
                          "<path class=\"sautés\" d=\"%3\" stroke=\"%4\" stroke-width=\"2\"/>\n")
        .arg(failed.trimmed(), QLatin1String(FailedColour), skipped.trimmed(),
             QLatin1String(SkippedColour));
}

QString Chart::Legend() const {
    const auto count = [this](Mark mark) {
        return std::count_if(rows_.begin(), rows_.end(),
                             [mark](const Row &row) { return row.mark == mark; });
    };
    QList<std::pair<QString, QString>> entries;
    // The same modulo as in Lines, so that names match their lines; with six colours, a seventh
    // reading takes the first one again.
    for (qsizetype r = 0; r < readings_.size(); ++r)
        entries << std::pair{QString::fromLatin1(Colours[r % std::size(Colours)]), readings_[r]};
    entries << std::pair{QString::fromLatin1(FailedColour),
                         QStringLiteral("échec (%1)").arg(count(Mark::Failed))};
    entries << std::pair{QString::fromLatin1(SkippedColour),
                         QStringLiteral("créneau sauté (%1)").arg(count(Mark::Skipped))};
    QString svg;
    double y = Top + 10;
    for (const auto &[colour, name] : entries) {
        svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"%4\" "
                              "stroke-width=\"3\"/><text x=\"%5\" y=\"%6\" font-size=\"13\">%7"
                              "</text>\n")
                   .arg(Right + 20)
                   .arg(y)
                   .arg(Right + 44)
                   .arg(colour)
                   .arg(Right + 52)
                   .arg(y + 4)
                   .arg(Escaped(name));
        y += 24;
    }
    return svg;
}

Chart Chart::FromCsv(const CsvDialect::Table &table, const QString &path) {
    // The table must have at least its header row: first() may not be called on an empty list.
    const QStringList &header = table.rows.first();
    const qsizetype time = header.indexOf(QStringLiteral("temps (s)"));
    const qsizetype status = header.indexOf(QStringLiteral("statut"));
    const qsizetype command = header.indexOf(QStringLiteral("commande"));
    const qsizetype clock = header.indexOf(QStringLiteral("heure"));
    if (time < 0 || status < 0 || command < 0 || clock < 0)
        Fail(path, QStringLiteral("ce n'est pas le fichier CSV d'une série de velanor-cli"));
    // The names of the numeric columns of every exchange up to Slaves; a header column is drawn if
    // its name is among them.
    QStringList numeric;
    for (int id = 0; id <= static_cast<int>(ExchangeId::Slaves); ++id)
        for (const ExchangeText::Column &column : ExchangeText::Columns(ExchangeId(id)))
            if (column.number)
                numeric << column.name;
    QList<qsizetype> columns;
    QStringList names;
    for (qsizetype c = 0; c < header.size(); ++c)
        if (numeric.contains(header.at(c))) {
            // columns and names grow together, so the value read from columns[i] belongs to the
            // reading names[i].
            columns << c;
            names << header.at(c);
        }
    // With no row after the header, value() gives empty texts and the title is merely incomplete.
    // The first 19 characters of the clock are the date and the time down to the second.
    const QStringList first = table.rows.value(1);
    Chart chart(Title(first.value(command), first.value(clock).left(19).replace('T', ' ')), names);
    for (const QStringList &row : table.rows.mid(1)) {
        // value() and not at(), because the row's length is checked only on the next line; past
        // that check, at() cannot go out of range.
        const auto seconds = CsvDialect::Number(row.value(time));
        if (row.size() != header.size() || !seconds)
            Fail(path, QStringLiteral("ligne illisible : %1").arg(row.join(QLatin1Char(' '))));
        QList<std::optional<double>> values;
        for (const qsizetype c : columns)
            values << CsvDialect::Number(row.at(c));
        // Any status other than the names of Ok and Skipped counts as a failure.
        const QString &state = row.at(status);
        chart.Add(*seconds, values,
                  state == ExchangeText::Name(ExchangeText::Result::Ok)        ? Mark::None
                  : state == ExchangeText::Name(ExchangeText::Result::Skipped) ? Mark::Skipped
                                                                               : Mark::Failed);
    }
    return chart;
}

int DrawChart(const QString &csvPath, const QString &svgPath) {
    const auto table = CsvDialect::Read(Chart::ReadCsv(csvPath, MaxCsvBytes));
    if (!table)
        Fail(csvPath, QStringLiteral("ce n'est pas un fichier CSV fait de lignes entières"));
    // The chart is complete before Save begins, so an unreadable CSV file leaves an existing chart
    // as it was.
    Chart::Save(svgPath, Chart::FromCsv(*table, csvPath).Svg());
    return 0;
}
