#include "Chart.h"

#include "Exception.h"
#include "ExchangeText.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

constexpr double Width = 960;
constexpr double Height = 540;
constexpr double Left = 80;
constexpr double Right = 740; // the legend goes beyond
constexpr double Top = 60;
constexpr double Bottom = 470;
// Beyond this many points a line keeps, in each column of pixels, only its extremes.
constexpr int MaxPoints = 2 * static_cast<int>(Right - Left);
constexpr int MaxDots = 200;
// Past this many points, a reading's runs drawn apart would make the file too big: its line is
// drawn through all its points sorted by time instead.
constexpr int MaxRunPoints = 32 * static_cast<int>(Right - Left);
// A header with more columns than this is not a series'.
constexpr qsizetype MaxColumns = 256;
// How much of a row, and how many rows, the messages quote.
constexpr qsizetype QuotedChars = 120;
constexpr qsizetype TitleChars = 200;
constexpr int ToldRows = 10;
constexpr quint16 Absent = 0xFFFF;
constexpr quint8 MarkBits = 3;
constexpr quint8 RunStarts = 4;

const char *const Colours[] = {"#1f5fbf", "#2e8b57", "#e08000", "#7b3fa0", "#008b8b", "#8b4513"};
const char FailedColour[] = "#c00000";
const char SkippedColour[] = "#8c8c8c";

bool Showable(char32_t code) {
    const QChar::Category category = QChar::category(code);
    return category != QChar::Other_Control && category != QChar::Other_Format &&
           !QChar::isNonCharacter(code);
}

// The UTF-8 sequence at the start of `bytes`: its length and code point, or 0 if it is not one.
std::pair<int, char32_t> Utf8(QByteArrayView bytes) {
    static constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    const auto lead = static_cast<uchar>(bytes[0]);
    const int length = lead < 0x80             ? 1
                       : (lead & 0xE0) == 0xC0 ? 2
                       : (lead & 0xF0) == 0xE0 ? 3
                       : (lead & 0xF8) == 0xF0 ? 4
                                               : 0;
    if (length == 0 || length > bytes.size())
        return {0, 0};
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<uchar>(bytes[k]);
        if ((next & 0xC0) != 0x80)
            return {0, 0};
        code = code << 6 | (next & 0x3F);
    }
    if (code < Least[length] || code > 0x10FFFF || QChar::isSurrogate(code))
        return {0, 0};
    return {length, code};
}

// Text from anywhere made safe to show on a terminal or in XML, as the journal shows bytes:
// characters as they are, backslashes doubled, \xHH for each byte of a control or format
// character, a non-character, or what is not UTF-8. Past `most` characters, "…" ends it.
QString Legible(QByteArrayView bytes, qsizetype most = -1) {
    QString shown;
    while (!bytes.isEmpty()) {
        const auto [length, code] = Utf8(bytes);
        QString piece;
        if (length > 0 && code == U'\\')
            piece = QStringLiteral("\\\\");
        else if (length > 0 && Showable(code))
            piece = QStringView(QChar::fromUcs4(code)).toString();
        else
            for (const char byte : bytes.first(std::max(length, 1)))
                piece +=
                    QLatin1String("\\x") + QLatin1String(QByteArray(1, byte).toHex().toUpper());
        if (most >= 0 && shown.size() + piece.size() > most)
            return shown + QStringLiteral("…");
        shown += piece;
        bytes = bytes.sliced(std::max(length, 1));
    }
    return shown;
}

QString Escaped(QByteArrayView text, qsizetype most = -1) {
    return Legible(text, most).toHtmlEscaped();
}

// A row of the file as a message quotes it: legible, and short.
QString Quoted(QByteArrayView row) {
    return QStringLiteral("« %1 »").arg(
        Legible(row.first(std::min(row.size(), QuotedChars + 1)), QuotedChars));
}

QString Number(double value) {
    return QString::number(value, 'f', 1);
}

// A round step that cuts `span` into five to ten parts.
double Step(double span) {
    const double power = std::pow(10.0, std::floor(std::log10(span)));
    for (const double factor : {0.1, 0.2, 0.5, 1.0, 2.0, 5.0})
        if (span / (factor * power) <= 10)
            return factor * power;
    return 10 * power;
}

QString Label(double value) {
    return QString::number(value, 'g', 10).replace(QLatin1Char('.'), QLatin1Char(','));
}

[[noreturn]] void Fail(const QString &path, const QString &why) {
    throw Exception(QStringLiteral("%1 : %2").arg(path, why));
}

// A line through points given in order of time, in pieces. Thinned, it keeps in each column of
// pixels only the first, lowest, highest and last point, which cover the same pixels as all of
// them: a column adds at most four points whatever the number of rows.
class Thinned {
public:
    explicit Thinned(bool thin) : thin_(thin) {}

    void Add(double x, double y) {
        const Point point{x, y, order_++};
        const int column = static_cast<int>(x);
        if (thin_ && pending_ && column == column_) {
            if (y < low_.y)
                low_ = point;
            if (y > high_.y)
                high_ = point;
            last_ = point;
            return;
        }
        Flush();
        first_ = low_ = high_ = last_ = point;
        column_ = column;
        pending_ = true;
    }
    // The next point starts a new piece.
    void Break() {
        Flush();
        open_ = false;
    }
    qsizetype Points() const { return points_; }
    QString Path() {
        Flush();
        return path_.trimmed();
    }

private:
    struct Point {
        double x = 0;
        double y = 0;
        qint64 order = 0;
    };

    void Flush() {
        if (!pending_)
            return;
        pending_ = false;
        Point kept[] = {first_, low_, high_, last_};
        std::sort(std::begin(kept), std::end(kept),
                  [](const Point &a, const Point &b) { return a.order < b.order; });
        const auto end =
            std::unique(std::begin(kept), std::end(kept),
                        [](const Point &a, const Point &b) { return a.order == b.order; });
        std::for_each(std::begin(kept), end, [this](const Point &point) { Draw(point); });
    }
    // A piece of one point is a line of no length: its round cap draws it.
    void Draw(const Point &point) {
        const QString x = Number(point.x);
        const QString y = Number(point.y);
        path_ += open_ ? QStringLiteral(" L%1 %2").arg(x, y)
                       : QStringLiteral(" M%1 %2 L%1 %2").arg(x, y);
        open_ = true;
        ++points_;
    }

    bool thin_;
    QString path_;
    qsizetype points_ = 0;
    qint64 order_ = 0;
    bool open_ = false;
    bool pending_ = false;
    int column_ = 0;
    Point first_, low_, high_, last_;
};

} // namespace

Chart::Chart(const QString &title, const QStringList &readings)
    : title_(title.toUtf8()), readings_(readings) {}

QString Chart::Title(const QString &command, const QString &start) {
    return QString::fromUtf8(Title(command.toUtf8(), start.toUtf8()));
}

QByteArray Chart::Title(const QByteArray &command, const QByteArray &start) {
    return "Série « " + command + " » du " + start;
}

bool Chart::Add(double seconds, const QList<std::optional<double>> &values, Mark mark,
                std::optional<qint64> slot) {
    if (!std::isfinite(seconds) || seconds < 0)
        return false;
    const bool runStarts =
        !seconds_.empty() && (seconds < seconds_.back() || (slot && slot_ && *slot < *slot_));
    seconds_.push_back(seconds);
    flags_.push_back(static_cast<quint8>(mark) | (runStarts ? RunStarts : 0));
    for (qsizetype r = 0; r < readings_.size(); ++r) {
        const std::optional<double> value = values.value(r);
        values_.push_back(
            value && std::isfinite(*value)
                ? static_cast<quint16>(std::lround(std::clamp(*value, 0.0, 255.0) * 256))
                : Absent);
    }
    if (slot)
        slot_ = slot;
    return true;
}

qint64 Chart::Count(Mark mark) const {
    return std::count_if(flags_.begin(), flags_.end(), [mark](quint8 flags) {
        return (flags & MarkBits) == static_cast<quint8>(mark);
    });
}

double Chart::X(double seconds, double span) const {
    return Left + seconds / span * (Right - Left);
}

double Chart::Y(double value) {
    return Bottom - std::clamp(value, 0.0, 255.0) / 255.0 * (Bottom - Top);
}

QByteArray Chart::Svg() const {
    const double last = std::accumulate(seconds_.begin(), seconds_.end(), 1.0,
                                        [](double a, double b) { return std::max(a, b); });
    // Rounded up to a whole step, unless that is beyond the largest number.
    const double rounded = std::ceil(last / Step(last)) * Step(last);
    const double span = std::isfinite(rounded) ? rounded : last;
    QString svg = QStringLiteral(
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                      "viewBox=\"0 0 %1 %2\" font-family=\"Liberation Sans, Arial, sans-serif\">\n"
                      "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
                      "<text x=\"%3\" y=\"32\" font-size=\"18\" text-anchor=\"middle\">%4</text>\n")
                      .arg(Width)
                      .arg(Height)
                      .arg((Left + Right) / 2)
                      .arg(Escaped(title_, TitleChars));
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
                      .arg(QString::number(span, 'g', QLocale::FloatingPointShortest));
    // Counted, not summed: a sum past the largest number would never end the loop.
    const double step = Step(span);
    const int ticks = static_cast<int>(std::min(20.0, std::floor(span / step + 1e-6)));
    for (int tick = 0; tick <= ticks; ++tick) {
        const double t = tick * step;
        svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%1\" y2=\"%3\" stroke=\"#e0e0e0\"/>"
                              "<text x=\"%1\" y=\"%4\" font-size=\"12\" text-anchor=\"middle\">%5"
                              "</text>\n")
                   .arg(Number(X(t, span)))
                   .arg(Top)
                   .arg(Bottom)
                   .arg(Bottom + 18)
                   .arg(Label(t));
    }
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

// One path per reading, broken where a row has no value and where a run starts, with round joins
// and caps so that each point is covered however sharp the turn; past MaxPoints rows each
// column of pixels keeps its extremes.
QString Chart::Lines(double span) const {
    QString svg;
    const auto rows = static_cast<qsizetype>(seconds_.size());
    const qsizetype count = readings_.size();
    const bool dots = rows <= MaxDots;
    for (qsizetype r = 0; r < count; ++r) {
        const QString colour = QString::fromLatin1(Colours[r % std::size(Colours)]);
        Thinned line(rows > MaxPoints);
        QString circles;
        for (qsizetype i = 0; i < rows && line.Points() <= MaxRunPoints; ++i) {
            const quint16 value = values_[i * count + r];
            if (value == Absent || (flags_[i] & RunStarts))
                line.Break();
            if (value == Absent)
                continue;
            const double x = X(seconds_[i], span);
            const double y = Y(value / 256.0);
            line.Add(x, y);
            if (dots)
                circles += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"2.5\"/>")
                               .arg(Number(x), Number(y));
        }
        const QString path = line.Points() <= MaxRunPoints ? line.Path() : Sorted(r, span);
        svg += QStringLiteral(
                   "<g class=\"lecture\" data-nom=\"%1\" fill=\"%2\" stroke=\"%2\">"
                   "<path d=\"%3\" fill=\"none\" stroke-width=\"2\" stroke-linejoin=\"round\" "
                   "stroke-linecap=\"round\"/>%4</g>\n")
                   .arg(Escaped(readings_.at(r).toUtf8()), colour, path, circles);
    }
    return svg;
}

// The line of a reading through all its points sorted by time, thinned, without sorting them:
// in each column of pixels, its earliest, lowest, highest and latest point. A column with rows
// but no value for it breaks the line.
QString Chart::Sorted(qsizetype reading, double span) const {
    struct Point {
        double seconds = 0;
        qsizetype order = -1;
        double x = 0;
        double y = 0;
        bool operator<(const Point &other) const {
            return std::pair(seconds, order) < std::pair(other.seconds, other.order);
        }
    };
    struct Column {
        Point first, low, high, last;
        bool gap = false;
    };
    std::vector<Column> columns(static_cast<size_t>(Right - Left) + 1);
    const qsizetype count = readings_.size();
    for (qsizetype i = 0; i < static_cast<qsizetype>(seconds_.size()); ++i) {
        const double x = X(seconds_[i], span);
        Column &column =
            columns[std::clamp<size_t>(static_cast<size_t>(x - Left), 0, columns.size() - 1)];
        const quint16 value = values_[i * count + reading];
        if (value == Absent) {
            column.gap = true;
            continue;
        }
        const Point point{seconds_[i], i, x, Y(value / 256.0)};
        if (column.first.order < 0) {
            column.first = column.low = column.high = column.last = point;
            continue;
        }
        column.first = std::min(column.first, point);
        column.last = std::max(column.last, point);
        if (point.y < column.low.y)
            column.low = point;
        if (point.y > column.high.y)
            column.high = point;
    }
    Thinned line(true);
    for (const Column &column : columns) {
        if (column.first.order < 0) {
            if (column.gap)
                line.Break();
            continue;
        }
        Point kept[] = {column.first, column.low, column.high, column.last};
        std::sort(std::begin(kept), std::end(kept));
        const auto end =
            std::unique(std::begin(kept), std::end(kept),
                        [](const Point &a, const Point &b) { return a.order == b.order; });
        std::for_each(std::begin(kept), end,
                      [&line](const Point &point) { line.Add(point.x, point.y); });
    }
    return line.Path();
}

// A failed exchange is a red tick above the area, a skipped slot a grey one just below it, both
// clear of the lines. Past MaxPoints of a kind, one tick per place it can be drawn at.
QString Chart::Marks(double span) const {
    const auto ticks = [this, span](Mark mark, double top) {
        const bool thin = Count(mark) > MaxPoints;
        std::vector<bool> drawn(static_cast<size_t>((Right - Left) * 10) + 1);
        QString path;
        for (size_t i = 0; i < seconds_.size(); ++i) {
            if ((flags_[i] & MarkBits) != static_cast<quint8>(mark))
                continue;
            const double x = X(seconds_[i], span);
            const auto place = static_cast<size_t>(std::lround((x - Left) * 10));
            if (thin && drawn[std::min(place, drawn.size() - 1)])
                continue;
            drawn[std::min(place, drawn.size() - 1)] = true;
            path += QStringLiteral(" M%1 %2 V%3").arg(Number(x)).arg(top).arg(top + 8);
        }
        return path.trimmed();
    };
    return QStringLiteral("<path class=\"échecs\" d=\"%1\" stroke=\"%2\" stroke-width=\"2\"/>\n"
                          "<path class=\"sautés\" d=\"%3\" stroke=\"%4\" stroke-width=\"2\"/>\n")
        .arg(ticks(Mark::Failed, Top - 20), QLatin1String(FailedColour),
             ticks(Mark::Skipped, Top - 10), QLatin1String(SkippedColour));
}

QString Chart::Legend() const {
    QList<std::pair<QString, QString>> entries;
    for (qsizetype r = 0; r < readings_.size(); ++r)
        entries << std::pair{QString::fromLatin1(Colours[r % std::size(Colours)]), readings_[r]};
    entries << std::pair{QString::fromLatin1(FailedColour),
                         QStringLiteral("échec (%1)").arg(Count(Mark::Failed))};
    entries << std::pair{QString::fromLatin1(SkippedColour),
                         QStringLiteral("créneau sauté (%1)").arg(Count(Mark::Skipped))};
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
                   .arg(Escaped(name.toUtf8()));
        y += 24;
    }
    return svg;
}

Chart Chart::FromCsv(QByteArrayView csv, const QString &path, Skipped &skipped) {
    CsvDialect::Reader reader(csv);
    QStringList header;
    if (reader.Next(MaxColumns) && reader.FieldCount() <= MaxColumns)
        for (const QByteArrayView field : reader.Fields())
            header << QString::fromUtf8(CsvDialect::Unquoted(field));
    const qsizetype time = header.indexOf(QStringLiteral("temps (s)"));
    const qsizetype status = header.indexOf(QStringLiteral("statut"));
    const qsizetype command = header.indexOf(QStringLiteral("commande"));
    const qsizetype clock = header.indexOf(QStringLiteral("heure"));
    const qsizetype slot = header.indexOf(QStringLiteral("créneau"));
    if (time < 0 || status < 0 || command < 0 || clock < 0)
        Fail(path, QStringLiteral("ce n'est pas le fichier CSV d'une série de velanor-cli"));
    QStringList numeric;
    for (int id = 0; id <= static_cast<int>(ExchangeId::Slaves); ++id)
        for (const ExchangeText::Column &column : ExchangeText::Columns(ExchangeId(id)))
            if (column.number)
                numeric << column.name;
    QList<qsizetype> columns;
    QStringList names;
    for (qsizetype c = 0; c < header.size(); ++c)
        if (numeric.contains(header.at(c)) && !names.contains(header.at(c))) {
            columns << c;
            names << header.at(c);
        }
    const QByteArray ok = ExchangeText::Name(ExchangeText::Result::Ok).toUtf8();
    const QByteArray skip = ExchangeText::Name(ExchangeText::Result::Skipped).toUtf8();
    Chart chart(Title(QString(), QString()), names);
    bool titled = false;
    const auto leaveOut = [&](const QString &why) {
        if (skipped.count++ < ToldRows)
            skipped.first << QStringLiteral("ligne %1 %2 : %3")
                                 .arg(reader.Line())
                                 .arg(why, Quoted(reader.Text()));
    };
    QList<std::optional<double>> values;
    while (reader.Next(header.size())) {
        const std::vector<QByteArrayView> &fields = reader.Fields();
        if (reader.FieldCount() == 1 && fields.front().isEmpty())
            continue; // a blank line holds no row
        if (!reader.Whole()) {
            leaveOut(QStringLiteral("incomplète"));
            continue;
        }
        if (reader.FieldCount() != header.size()) {
            leaveOut(QStringLiteral("illisible (%1 champs au lieu de %2)")
                         .arg(reader.FieldCount())
                         .arg(header.size()));
            continue;
        }
        const std::optional<double> seconds = CsvDialect::Number(fields[time]);
        if (!seconds || *seconds < 0) {
            leaveOut(QStringLiteral("illisible (temps (s) n'est pas un nombre fini positif)"));
            continue;
        }
        values.clear();
        QString unreadable;
        for (qsizetype c = 0; c < columns.size() && unreadable.isEmpty(); ++c) {
            const QByteArrayView field = fields[columns[c]];
            values << (field.isEmpty() ? std::nullopt : CsvDialect::Number(field));
            if (!field.isEmpty() && !values.back())
                unreadable = names[c];
        }
        if (!unreadable.isEmpty()) {
            leaveOut(QStringLiteral("illisible (%1 n'est pas un nombre fini)").arg(unreadable));
            continue;
        }
        if (!titled) {
            const QByteArray start = CsvDialect::Unquoted(fields[clock]).left(19).replace('T', ' ');
            chart.title_ = Title(CsvDialect::Unquoted(fields[command]), start);
            titled = true;
        }
        bool numbered = false;
        const qint64 number =
            slot < 0 ? 0 : CsvDialect::Unquoted(fields[slot]).toLongLong(&numbered);
        const QByteArray state = CsvDialect::Unquoted(fields[status]);
        chart.Add(*seconds, values,
                  state == ok     ? Mark::None
                  : state == skip ? Mark::Skipped
                                  : Mark::Failed,
                  numbered ? std::optional<qint64>(number) : std::nullopt);
    }
    return chart;
}
