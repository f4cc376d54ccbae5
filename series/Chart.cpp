#include "Chart.h"

#include "CsvDialect.h"
#include "FileDoor.h"
#include "Legible.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double Width = 960;
constexpr double Height = 540;
constexpr double Left = 80;
constexpr double Right = 740; // the legend goes beyond
constexpr double Top = 88;
constexpr double Bottom = 458;
// Slices of time: four to a column of pixels when the series fills the axis, and more than one
// once it has outgrown the first slices, as it then fills more than half of them.
constexpr qsizetype Slices = 4 * static_cast<qsizetype>(Right - Left);
// The first slices' width in seconds: a power of two, so that doubling it stays exact.
constexpr double FirstWidth = 1.0 / 1024;
// Beyond this many rows a line is drawn by columns (LinePieces), marks one per column of pixels.
constexpr qint64 MaxPoints = 2 * static_cast<qint64>(Right - Left);
// Up to this many rows, a dot marks each point.
constexpr qint64 MaxDots = 200;
// How much of the title is shown.
constexpr qsizetype TitleChars = 70;

const char *const Colours[] = {"#1f5fbf", "#2e8b57", "#e08000", "#7b3fa0", "#008b8b", "#8b4513"};
const char FailedColour[] = "#d00000";
const char BandColour[] = "#ffb0b0";
constexpr double BandWidth = 3; // a failure's band, across
const char SkippedColour[] = "#707070";
const char DoubtfulColour[] = "#e0a000";
const char StartColour[] = "#404040";
const QString HoursColumn = QStringLiteral("heures carte");
const QString MinutesColumn = QStringLiteral("minutes carte");
const QString SlaveColumn = QStringLiteral("esclave ");

// A round step that cuts `span` into five to ten parts: the first of `preferred` that does,
// else one of 1, 2 or 5 times a power of ten.
double Step(double span, std::initializer_list<double> preferred = {}) {
    for (const double step : preferred)
        if (span / step <= 10)
            return step;
    const double power = std::pow(10.0, std::floor(std::log10(span)));
    for (const double factor : {0.1, 0.2, 0.5, 1.0, 2.0, 5.0})
        if (span / (factor * power) <= 10)
            return factor * power;
    return 10 * power;
}

// A line through points given in order of time, in pieces; in steps, a value holds until the
// next point's time, as a state does. Up to MaxPoints rows, each point is drawn, with round joins
// and caps. Beyond, the line costs the columns rather than the rows: the area is cut into columns
// as wide as the line, and the line goes up or down each column once, over the values it takes
// there, then on to the next column's nearer end: side by side without overlapping, the strokes
// cover the pixels that the line through all the points would, but for its round ends.
class LinePieces {
public:
    LinePieces(bool dense, bool steps, double width)
        : dense_(dense), steps_(steps), width_(width) {}

    void Add(double x, double y) {
        if (dense_)
            Extend(x, y);
        else
            Draw(x, y);
    }
    // The next point starts a new piece.
    void Break() {
        Flush();
        open_ = false;
    }
    std::vector<std::vector<QPointF>> Pieces() {
        Flush();
        return std::move(pieces_);
    }

private:
    void Draw(double x, double y) {
        const qint64 tenths = std::llround(y * 10);
        if (!open_)
            pieces_.emplace_back();
        else if (steps_ && tenths != lastTenths_)
            pieces_.back().emplace_back(x, last_.y());
        pieces_.back().emplace_back(x, y);
        open_ = true;
        lastTenths_ = tenths;
        last_ = QPointF(x, y);
    }
    void Extend(double x, double y) {
        const auto column = static_cast<int>(x / width_);
        if (pending_ && column == column_) {
            low_ = std::min(low_, y);
            high_ = std::max(high_, y);
            return;
        }
        Flush();
        low_ = high_ = y;
        across_ = (column + 0.5) * width_;
        column_ = column;
        pending_ = true;
    }
    // The column's stroke, entered at the end nearer the line's last point.
    void Flush() {
        if (!pending_)
            return;
        pending_ = false;
        QPointF enter(across_, low_), leave(across_, high_);
        if (open_ && std::abs(last_.y() - leave.y()) < std::abs(last_.y() - enter.y()))
            std::swap(enter, leave);
        if (!open_)
            pieces_.emplace_back();
        else if (steps_)
            pieces_.back().emplace_back(across_, last_.y());
        pieces_.back().push_back(enter);
        pieces_.back().push_back(leave);
        open_ = true;
        last_ = leave;
    }

    bool dense_;
    bool steps_;
    double width_;
    std::vector<std::vector<QPointF>> pieces_;
    bool open_ = false; // the next point joins the last
    QPointF last_;
    qint64 lastTenths_ = 0; // the last point's height in tenths of a pixel, as drawn
    // The column under way, when dense: where it is drawn across, and its extremes.
    bool pending_ = false;
    int column_ = 0;
    double across_ = 0;
    double low_ = 0;
    double high_ = 0;
};

bool Earlier(double seconds, qint64 order, double otherSeconds, qint64 otherOrder) {
    return std::pair(seconds, order) < std::pair(otherSeconds, otherOrder);
}

} // namespace

Chart::Chart(const QString &title, const QStringList &readings)
    : title_(title.toUtf8()), readings_(readings), width_(FirstWidth) {
    const qsizetype minutes = readings.indexOf(MinutesColumn);
    for (qsizetype c = 0; c < readings.size(); ++c) {
        const QString &name = readings.at(c);
        if (name == HoursColumn)
            traces_.push_back({QStringLiteral("heure de la carte"), Scale::Clock, c, minutes});
        else if (name.startsWith(SlaveColumn))
            traces_.push_back({name, Scale::State, c});
        else if (name != MinutesColumn)
            traces_.push_back({name, Scale::Byte, c});
    }
    // One value axis: a reading of another kind than the first (no series has one) is left out.
    if (!traces_.empty())
        traces_.erase(std::remove_if(traces_.begin(), traces_.end(),
                                     [scale = traces_.front().scale](const Trace &trace) {
                                         return trace.scale != scale;
                                     }),
                      traces_.end());
    int lane = 0;
    for (Trace &trace : traces_)
        trace.lane = lane++;
    cells_.resize(Slices * traces_.size());
    marks_.resize(Slices);
}

QString Chart::Title(const QString &command, const QString &start) {
    return QString::fromUtf8(Title(command.toUtf8(), start.toUtf8()));
}

QByteArray Chart::Title(const QByteArray &command, const QByteArray &start) {
    return "Série « " + command + " » du " + start;
}

void Chart::Retitle(const QByteArray &command, const QByteArray &start) {
    title_ = Title(command, start);
}

std::optional<double> Chart::Value(const QString &column, QByteArrayView text) {
    const bool clock = column == HoursColumn || column == MinutesColumn;
    const bool state = column.startsWith(SlaveColumn);
    if (text.isEmpty())
        return std::nullopt;
    if (!clock && !state)
        return CsvDialect::Number(text);
    // Two digits, as the board sends them: decimal for the clock, hexadecimal for a state.
    constexpr double Unreadable = std::numeric_limits<double>::quiet_NaN();
    const QByteArray digits = text.size() <= 8 ? CsvDialect::Unquoted(text) : QByteArray();
    const auto isDigit = [clock](char c) {
        return (c >= '0' && c <= '9') ||
               (!clock && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')));
    };
    if (digits.size() != 2 || !std::all_of(digits.begin(), digits.end(), isDigit))
        return Unreadable;
    const int value = digits.toInt(nullptr, clock ? 10 : 16);
    if (clock && value > (column == HoursColumn ? 23 : 59))
        return Unreadable;
    return value;
}

bool Chart::Starts(double seconds, std::optional<qint64> slot) const {
    return rows_ == 0 || (slot && slot_ ? *slot <= *slot_ : seconds < lastSeconds_);
}

bool Chart::Add(double seconds, const QList<std::optional<double>> &values, Mark mark,
                std::optional<qint64> slot, const QDateTime &clock) {
    if (!std::isfinite(seconds) || seconds < 0)
        return false;
    const bool starts = Starts(seconds, slot);
    // Where the run starts by the clock, in milliseconds: only for times a clock can tell.
    const std::optional<qint64> startMs =
        starts && clock.isValid() && seconds < 1e12
            ? std::optional<qint64>(clock.toMSecsSinceEpoch() - std::llround(seconds * 1000))
            : std::nullopt;
    double offset = offset_;
    if (starts && rows_ > 0) {
        offset = end_;
        if (startMs && firstStartMs_)
            offset = std::max(offset, static_cast<double>(*startMs - *firstStartMs_) / 1000);
    }
    const double at = offset + seconds;
    if (!std::isfinite(at))
        return false;
    if (rows_ == 0)
        firstStartMs_ = startMs;
    if (starts) {
        ++runs_;
        lastStart_ =
            clock.isValid() ? clock.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
    }
    offset_ = offset;
    end_ = std::max(end_, at);
    lastSeconds_ = seconds;
    slot_ = slot;
    Keep(at, values, mark, starts && rows_ > 0);
    ++rows_;
    return true;
}

void Chart::Keep(double at, const QList<std::optional<double>> &values, Mark mark, bool starts) {
    double slice = std::floor(at / width_);
    for (; slice >= Slices; slice = std::floor(at / width_))
        Widen();
    const auto index = static_cast<qsizetype>(slice);
    used_ = std::max(used_, index + 1);
    Marks &marks = marks_[index];
    const auto count = [at](qint64 &number, double &first) {
        first = number++ == 0 ? at : std::min(first, at);
    };
    if (mark == Mark::Failed) {
        ++failed_;
        count(marks.failed, marks.failedAt);
    }
    if (mark == Mark::Skipped) {
        ++skipped_;
        count(marks.skipped, marks.skippedAt);
    }
    if (mark == Mark::Doubtful) {
        ++doubtful_;
        count(marks.doubtful, marks.doubtfulAt);
    }
    if (starts)
        count(marks.starts, marks.startsAt);
    bool unreadable = false;
    for (size_t t = 0; t < traces_.size(); ++t) {
        Cell &cell = cells_[index * traces_.size() + t];
        const std::optional<double> value = TraceValue(traces_[t], values);
        if (value && std::isnan(*value))
            unreadable = true;
        if (!value || !std::isfinite(*value)) {
            cell.gap = true;
            continue;
        }
        Take(cell, Point{at, *value, rows_, runs_});
    }
    if (unreadable)
        ++unreadable_;
}

void Chart::Take(Cell &cell, const Point &point) {
    if (!cell.any) {
        cell.first = cell.low = cell.high = cell.last = point;
        cell.any = true;
        return;
    }
    if (Earlier(point.seconds, point.order, cell.first.seconds, cell.first.order))
        cell.first = point;
    if (Earlier(cell.last.seconds, cell.last.order, point.seconds, point.order))
        cell.last = point;
    if (point.value < cell.low.value)
        cell.low = point;
    if (point.value > cell.high.value)
        cell.high = point;
}

// Each slice takes the time of two: the first half of the slices holds what all held.
void Chart::Widen() {
    const size_t traces = traces_.size();
    for (qsizetype to = 0; to < Slices / 2; ++to) {
        Marks merged = marks_[2 * to];
        const Marks &next = marks_[2 * to + 1];
        const auto add = [](qint64 &number, double &first, qint64 more, double moreFirst) {
            first = number == 0 ? moreFirst : more == 0 ? first : std::min(first, moreFirst);
            number += more;
        };
        add(merged.failed, merged.failedAt, next.failed, next.failedAt);
        add(merged.skipped, merged.skippedAt, next.skipped, next.skippedAt);
        add(merged.starts, merged.startsAt, next.starts, next.startsAt);
        add(merged.doubtful, merged.doubtfulAt, next.doubtful, next.doubtfulAt);
        marks_[to] = merged;
        for (size_t t = 0; t < traces; ++t) {
            Cell cell = cells_[2 * to * traces + t];
            const Cell &other = cells_[(2 * to + 1) * traces + t];
            cell.gap = cell.gap || other.gap;
            if (other.any)
                for (const Point &point : {other.first, other.low, other.high, other.last})
                    Take(cell, point);
            cells_[to * traces + t] = cell;
        }
    }
    std::fill(marks_.begin() + Slices / 2, marks_.end(), Marks{});
    std::fill(cells_.begin() + Slices / 2 * traces, cells_.end(), Cell{});
    width_ *= 2;
    used_ = (used_ + 1) / 2;
}

std::optional<double> Chart::TraceValue(const Trace &trace,
                                        const QList<std::optional<double>> &values) const {
    const std::optional<double> value = values.value(trace.column);
    if (trace.scale != Scale::Clock || !value || std::isnan(*value) || trace.minutes < 0)
        return value;
    const std::optional<double> minutes = values.value(trace.minutes);
    if (!minutes)
        return std::nullopt;
    return *value + *minutes / 60;
}

double Chart::X(double seconds, double span) const {
    return Left + seconds / span * (Right - Left);
}

double Chart::Y(const Trace &trace, double value) const {
    switch (trace.scale) {
    case Scale::Clock:
        return Bottom - std::clamp(value, 0.0, 24.0) / 24.0 * (Bottom - Top);
    case Scale::State: {
        const double lane = (Bottom - Top) / static_cast<double>(traces_.size());
        return Top + lane * (trace.lane + (value != 0 ? 0.25 : 0.8));
    }
    case Scale::Byte:
        break;
    }
    return Bottom - std::clamp(value, 0.0, 255.0) / 255.0 * (Bottom - Top);
}

// Seconds for a few minutes, then minutes, hours, and days, in round steps of each.
Chart::Axis Chart::TimeAxis() const {
    const double last = std::max(end_, 1.0);
    Axis axis;
    QString unit = QStringLiteral("s");
    if (last > 10 * 86400) {
        axis.unit = 86400;
        unit = QStringLiteral("j");
        axis.step = Step(last / axis.unit);
    } else if (last > 36000) {
        axis.unit = 3600;
        unit = QStringLiteral("h");
        axis.step = Step(last / axis.unit, {1, 2, 3, 4, 6, 12, 24});
    } else if (last > 600) {
        axis.unit = 60;
        unit = QStringLiteral("min");
        axis.step = Step(last / axis.unit, {1, 2, 5, 10, 15, 20, 30, 60});
    } else {
        axis.step = Step(last);
    }
    // Rounded up to a whole step, unless that is beyond the largest number.
    const double rounded = std::ceil(last / axis.unit / axis.step) * axis.step * axis.unit;
    axis.span = std::isfinite(rounded) ? rounded : last;
    axis.name = (runs_ > 1 ? QStringLiteral("Temps depuis le premier départ (%1)")
                           : QStringLiteral("Temps écoulé (%1)"))
                    .arg(unit);
    return axis;
}

ChartPicture Chart::Picture() const {
    const Axis axis = TimeAxis();
    ChartPicture picture;
    picture.width = Width;
    picture.height = Height;
    picture.background = QStringLiteral("white");
    picture.font = QStringLiteral("Liberation Sans, Arial, sans-serif");
    picture.t1 = axis.span;
    Header(picture);
    Axes(picture, axis);
    Ticks(picture, axis.span);
    Lines(picture, axis.span);
    Legend(picture);
    Note(picture);
    Contents(picture, axis.span);
    return picture;
}

QByteArray Chart::Svg() const {
    return Picture().Svg();
}

void Chart::Save(const QString &path, const QByteArray &svg) {
    FileDoor::Replace(path, svg);
}

namespace {

using Text = ChartPicture::Text;
using Anchor = Text::Anchor;
using Precision = ChartPicture::Precision;

Text Caption(QPointF at, const QString &text, Anchor anchor, double size,
             Precision precision = Precision::Whole) {
    Text label;
    label.at = at;
    label.text = text;
    label.anchor = anchor;
    label.size = size;
    label.precision = precision;
    return label;
}

ChartPicture::Line Rule(QPointF from, QPointF to, const QString &colour, Precision precision,
                        double width = 1) {
    return {from, to, colour, width, precision};
}

} // namespace

// The title, and under it the runs when there are several.
void Chart::Header(ChartPicture &picture) const {
    picture.items.push_back(
        Caption({Width / 2, 28}, Legible(title_, TitleChars), Anchor::Middle, 18));
    if (runs_ <= 1)
        return;
    Text runs =
        Caption({Width / 2, 50},
                QStringLiteral("%1 départs dans le même fichier%2")
                    .arg(runs_)
                    .arg(lastStart_.isEmpty() ? QString()
                                              : QStringLiteral(", le dernier le ") + lastStart_),
                Anchor::Middle, 14);
    runs.name = QStringLiteral("départs");
    picture.items.push_back(runs);
}

void Chart::Axes(ChartPicture &picture, const Axis &axis) const {
    const bool values = !traces_.empty() && traces_.front().scale != Scale::State;
    if (values) {
        picture.v0 = 0;
        picture.v1 = traces_.front().scale == Scale::Clock ? 24 : 255;
    }
    picture.items.push_back(
        ChartPicture::Area{QRectF(Left, Top, Right - Left, Bottom - Top), QStringLiteral("black")});
    const QString grid = QStringLiteral("#e0e0e0");
    // Counted, not summed: a sum past the largest number would never end the loop.
    const double step = axis.step * axis.unit;
    const int ticks = static_cast<int>(std::min(20.0, std::floor(axis.span / step + 1e-6)));
    for (int tick = 0; tick <= ticks; ++tick) {
        const double x = X(tick * step, axis.span);
        picture.items.push_back(Rule({x, Top}, {x, Bottom}, grid, Precision::TenthsX));
        picture.items.push_back(Caption({x, Bottom + 18}, ChartPicture::Number(tick * axis.step),
                                        Anchor::Middle, 13, Precision::TenthsX));
    }
    picture.items.push_back(
        Caption({(Left + Right) / 2, Bottom + 40}, axis.name, Anchor::Middle, 14));
    ValueAxis(picture);
}

void Chart::ValueAxis(ChartPicture &picture) const {
    if (traces_.empty())
        return;
    const Trace &first = traces_.front();
    const auto level = [&picture](double y, const QString &label) {
        picture.items.push_back(
            Rule({Left, y}, {Right, y}, QStringLiteral("#e0e0e0"), Precision::TenthsY));
        picture.items.push_back(
            Caption({Left - 6, y + 4}, label, Anchor::End, 13, Precision::TenthsY));
    };
    // A strip per slave, its name between its two levels, a line between strips.
    if (first.scale == Scale::State) {
        for (const Trace &trace : traces_) {
            const double high = Y(trace, 1);
            const double low = Y(trace, 0);
            if (trace.lane > 0) {
                const double y =
                    Top + (Bottom - Top) * trace.lane / static_cast<double>(traces_.size());
                ChartPicture::Line between =
                    Rule({Left, y}, {Right, y}, QStringLiteral("#c0c0c0"), Precision::TenthsY);
                between.alone = true;
                picture.items.push_back(between);
            }
            picture.items.push_back(Caption({Left - 6, (high + low) / 2 + 4},
                                            Legible(trace.name.toUtf8()), Anchor::End, 13,
                                            Precision::TenthsY));
        }
        return;
    }
    QString name;
    if (first.scale == Scale::Clock) {
        for (int hour = 0; hour <= 24; hour += 4)
            level(Y(first, hour), QStringLiteral("%1 h").arg(hour));
        name = QStringLiteral("Heure de la carte");
    } else {
        for (int v = 0; v <= 250; v += 50)
            level(Y(first, v), QString::number(v));
        name = QStringLiteral("Valeur de l'octet (0 à 255)");
    }
    Text named = Caption({28, (Top + Bottom) / 2}, name, Anchor::Middle, 14);
    named.rotation = -90;
    picture.items.push_back(named);
}

void Chart::Lines(ChartPicture &picture, double span) const {
    for (size_t t = 0; t < traces_.size(); ++t)
        picture.items.push_back(Line(t, span));
}

// A trace's line through each slice's extremes, broken where a slice has rows but no value for
// it, where a run starts, and where the clock passes midnight; round joins and caps, so that
// each point is covered however sharp the turn; past MaxPoints rows a stroke for each column of
// pixels (LinePieces), and dots mark the points of a short series.
ChartPicture::Trace Chart::Line(size_t trace, double span) const {
    const Trace &drawn = traces_[trace];
    const bool state = drawn.scale == Scale::State;
    ChartPicture::Trace line;
    line.name = Legible(drawn.name.toUtf8());
    line.colour = QString::fromLatin1(Colours[trace % std::size(Colours)]);
    line.path.colour = line.colour;
    line.path.width = state ? 3 : 2;
    const bool dense = rows_ > MaxPoints;
    line.path.round = !dense;
    LinePieces pieces(dense, state, line.path.width);
    std::optional<Point> previous;
    for (qsizetype slice = 0; slice < used_; ++slice) {
        const Cell &cell = cells_[slice * traces_.size() + trace];
        if (!cell.any) {
            if (cell.gap)
                pieces.Break();
            continue;
        }
        Point kept[] = {cell.first, cell.low, cell.high, cell.last};
        std::sort(std::begin(kept), std::end(kept), [](const Point &a, const Point &b) {
            return Earlier(a.seconds, a.order, b.seconds, b.order);
        });
        const auto end =
            std::unique(std::begin(kept), std::end(kept),
                        [](const Point &a, const Point &b) { return a.order == b.order; });
        for (auto point = std::begin(kept); point != end; ++point) {
            if (previous &&
                (point->run != previous->run ||
                 (drawn.scale == Scale::Clock && std::abs(point->value - previous->value) > 12)))
                pieces.Break();
            const QPointF at(X(point->seconds, span), Y(drawn, point->value));
            pieces.Add(at.x(), at.y());
            if (rows_ <= MaxDots && !state)
                line.dots.push_back(at);
            previous = *point;
        }
    }
    line.path.pieces = pieces.Pieces();
    return line;
}

// A failed exchange is a red tick above the area and a pale red band across it, under the
// lines; a doubtful one an amber tick where a failure's would be, under it; a skipped slot a grey
// tick just above the area; a run's start a dashed line across it.
// One of each per slice, at the first of its time.
void Chart::Ticks(ChartPicture &picture, double span) const {
    const auto path = [](const char *name, const char *colour, double width) {
        ChartPicture::Path path;
        path.name = QString::fromUtf8(name);
        path.colour = QString::fromLatin1(colour);
        path.width = width;
        path.ticks = true;
        return path;
    };
    // The bands, all as high as the area, are drawn across it: bands that touch make one.
    ChartPicture::Path bands = path("bandes", BandColour, Bottom - Top);
    bands.ticks = false;
    const auto band = [&bands](double x) {
        constexpr double Half = BandWidth / 2;
        if (!bands.pieces.empty() && x - Half <= bands.pieces.back().back().x())
            bands.pieces.back().back().rx() = std::max(bands.pieces.back().back().x(), x + Half);
        else
            bands.pieces.push_back(
                {{x - Half, (Top + Bottom) / 2}, {x + Half, (Top + Bottom) / 2}});
    };
    ChartPicture::Path starts = path("départs", StartColour, 1.5);
    starts.dashes = {6, 4};
    ChartPicture::Path failed = path("échecs", FailedColour, 4);
    ChartPicture::Path skipped = path("sautés", SkippedColour, 3);
    ChartPicture::Path doubtful = path("douteux", DoubtfulColour, 4);
    // Past MaxPoints rows, one tick of a kind per column of pixels: the column it falls in.
    const bool thin = rows_ > MaxPoints;
    const auto tick = [thin](ChartPicture::Path &path, int &column, double x, double top,
                             double bottom) {
        if (thin && static_cast<int>(x) == column)
            return;
        column = static_cast<int>(x);
        path.pieces.push_back({{x, top}, {x, bottom}});
    };
    int failedColumn = -1;
    int skippedColumn = -1;
    int startColumn = -1;
    int doubtfulColumn = -1;
    for (qsizetype slice = 0; slice < used_; ++slice) {
        const Marks &marks = marks_[slice];
        if (marks.failed > 0) {
            const double x = X(marks.failedAt, span);
            tick(failed, failedColumn, x, Top - 28, Top - 12);
            band(x);
        }
        if (marks.doubtful > 0)
            tick(doubtful, doubtfulColumn, X(marks.doubtfulAt, span), Top - 28, Top - 12);
        if (marks.skipped > 0)
            tick(skipped, skippedColumn, X(marks.skippedAt, span), Top - 10, Top - 2);
        if (marks.starts > 0)
            tick(starts, startColumn, X(marks.startsAt, span), Top, Bottom);
    }
    // A chart without doubtful rows writes no empty mark for them.
    std::vector<ChartPicture::Path *> drawn = {&bands, &starts};
    if (doubtful_ > 0)
        drawn.push_back(&doubtful);
    for (ChartPicture::Path *kind : {&failed, &skipped})
        drawn.push_back(kind);
    for (ChartPicture::Path *kind : drawn)
        picture.items.push_back(std::move(*kind));
}

void Chart::Legend(ChartPicture &picture) const {
    struct Entry {
        QString colour;
        QString name;
        int width;
    };
    QList<Entry> entries;
    for (size_t t = 0; t < traces_.size(); ++t)
        entries << Entry{QString::fromLatin1(Colours[t % std::size(Colours)]), traces_[t].name, 3};
    entries << Entry{QString::fromLatin1(FailedColour), QStringLiteral("échec (%1)").arg(failed_),
                     6};
    entries << Entry{QString::fromLatin1(SkippedColour),
                     QStringLiteral("créneau sauté (%1)").arg(skipped_), 4};
    if (doubtful_ > 0)
        entries << Entry{QString::fromLatin1(DoubtfulColour),
                         QStringLiteral("douteux (%1)").arg(doubtful_), 6};
    if (runs_ > 1)
        entries << Entry{QString::fromLatin1(StartColour),
                         QStringLiteral("départ ajouté (%1)").arg(runs_ - 1), 2};
    double y = Top + 10;
    for (const Entry &entry : entries) {
        picture.items.push_back(
            Rule({Right + 20, y}, {Right + 44, y}, entry.colour, Precision::Whole, entry.width));
        picture.items.push_back(
            Caption({Right + 52, y + 4}, Legible(entry.name.toUtf8()), Anchor::Start, 13));
        y += 24;
    }
}

// What the chart cannot show, said under it.
void Chart::Note(ChartPicture &picture) const {
    QStringList said;
    if (traces_.empty())
        said << QStringLiteral("Cette commande ne rend aucune lecture : seuls ses échecs et "
                               "créneaux sautés sont marqués.");
    else if (traces_.front().scale == Scale::State)
        said << QStringLiteral("Esclave en haut de sa bande : état non nul ; en bas : 00.");
    if (unreadable_ > 0)
        said << (traces_.front().scale == Scale::Clock
                     ? QStringLiteral("%1 réponse(s) qui ne sont pas une heure, non dessinées.")
                     : QStringLiteral("%1 réponse(s) qui ne sont pas un état, non dessinées."))
                    .arg(unreadable_);
    if (said.isEmpty())
        return;
    Text note = Caption({Left, Bottom + 66}, said.join(QLatin1Char(' ')), Anchor::Start, 13);
    note.colour = QStringLiteral("#a00000");
    note.name = QStringLiteral("note");
    picture.items.push_back(note);
}

// What each slice with rows held: the last value of each reading, at the time of its last row,
// and its marks.
void Chart::Contents(ChartPicture &picture, double span) const {
    for (const Trace &trace : traces_)
        picture.readings << Legible(trace.name.toUtf8());
    if (!traces_.empty())
        picture.scale = traces_.front().scale;
    picture.slices.reserve(used_);
    for (qsizetype slice = 0; slice < used_; ++slice) {
        const Marks &marks = marks_[slice];
        ChartPicture::Slice kept;
        kept.values.resize(traces_.size());
        std::optional<double> last;
        for (size_t t = 0; t < traces_.size(); ++t) {
            const Cell &cell = cells_[slice * traces_.size() + t];
            if (!cell.any)
                continue;
            kept.values[t] = cell.last.value;
            last = std::max(last.value_or(cell.last.seconds), cell.last.seconds);
        }
        for (const auto &[count, at] :
             {std::pair(marks.failed, marks.failedAt), std::pair(marks.skipped, marks.skippedAt),
              std::pair(marks.doubtful, marks.doubtfulAt)})
            if (count > 0)
                last = std::max(last.value_or(at), at);
        if (!last)
            continue;
        kept.seconds = *last;
        kept.x = X(*last, span);
        kept.mark = marks.failed > 0     ? ChartPicture::Mark::Failed
                    : marks.doubtful > 0 ? ChartPicture::Mark::Doubtful
                    : marks.skipped > 0  ? ChartPicture::Mark::Skipped
                                         : ChartPicture::Mark::None;
        picture.slices.push_back(std::move(kept));
    }
}
