/*
 * Draws a chart picture on a QPainter and encodes it as a PNG file. SavePng checks the scale and
 * calls Image, which makes the pixels and calls Paint. Paint maps the picture's units onto the
 * target with Fit, then hands the items one by one to the Painting visitor, so a later item covers
 * an earlier one. Pen, brush and font stay on the painter between items, so each overload sets
 * those its drawing uses.
 */
#include "ChartPainter.h"

#include "Exception.h"
#include "FileDoor.h"
#include "Legible.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QPainter>
#include <cmath>

namespace {

// The largest image saved, in pixels a side: beyond, the scale is refused before any memory is
// taken.
constexpr double MaxSide = 16384;

// An empty name and "none" both give `none`: transparent draws nothing, while Text passes black so
// that a text without a colour still shows.
QColor Colour(const QString &name, const QColor &none = Qt::transparent) {
    return name.isEmpty() || name == QLatin1String("none") ? none : QColor(name);
}

// SVG's lines end flat.
QPen Pen(const QString &colour, double width) {
    return QPen(Colour(colour), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

// Called by std::visit, one overload for each kind of item. It holds references, so the painter
// and the picture must outlive it.
class Painting {
public:
    Painting(QPainter &painter, const ChartPicture &picture)
        : painter_(painter), picture_(picture) {}

    void operator()(const ChartPicture::Line &line) {
        painter_.setPen(Pen(line.colour, line.width));
        painter_.drawLine(line.from, line.to);
    }
    void operator()(const ChartPicture::Text &text) {
        QFont font;
        font.setFamilies(picture_.font.split(QStringLiteral(", ")));
        font.setPixelSize(static_cast<int>(std::lround(text.size)));
        painter_.setFont(font);
        painter_.setPen(Colour(text.colour, Qt::black));
        const double advance = QFontMetricsF(font).horizontalAdvance(text.text);
        // Where the text starts from its anchor: with an advance of 40, Start gives 0, Middle -20
        // and the last case -40.
        const double start = text.anchor == ChartPicture::Text::Anchor::Start    ? 0
                             : text.anchor == ChartPicture::Text::Anchor::Middle ? -advance / 2
                                                                                 : -advance;
        painter_.save();
        // Moving to the anchor before turning makes the text rotate about that point; `start` then
        // shifts it along the turned baseline.
        painter_.translate(text.at);
        painter_.rotate(text.rotation);
        painter_.drawText(QPointF(start, 0), text.text);
        painter_.restore();
    }
    void operator()(const ChartPicture::Area &area) {
        painter_.setPen(Pen(area.stroke, 1));
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(area.rect);
    }
    // Round caps and joins are discs at the points, over straight pieces with flat ends: the same
    // shape, at a tenth of the cost of Qt's round caps on a long series' thousands of pieces.
    void operator()(const ChartPicture::Path &path) {
        QPen pen = Pen(path.colour, path.width);
        // Qt counts dashes in widths of the pen, SVG in the picture's units.
        if (!path.dashes.isEmpty()) {
            QList<qreal> dashes;
            // A dash of 6 units under a pen 2 wide is 3 pen widths.
            for (const double dash : path.dashes)
                dashes << dash / path.width;
            pen.setDashPattern(dashes);
        }
        painter_.setPen(pen);
        painter_.setBrush(Qt::NoBrush);
        QList<QLineF> lines;
        for (const std::vector<QPointF> &piece : path.pieces) {
            // Ticks join just the first and last points of a piece, which must not be empty;
            // otherwise each point is joined to the next, and a lone point gives no line.
            if (path.ticks)
                lines << QLineF(piece.front(), piece.back());
            for (size_t k = 1; !path.ticks && k < piece.size(); ++k)
                lines << QLineF(piece[k - 1], piece[k]);
        }
        painter_.drawLines(lines);
        if (!path.round)
            return;
        // Without an outline a disc is exactly as wide as the line: radius 1 for a width of 2.
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(Colour(path.colour));
        for (const std::vector<QPointF> &piece : path.pieces)
            for (const QPointF &point : piece)
                painter_.drawEllipse(point, path.width / 2, path.width / 2);
    }
    // Dots take the trace's colour for their inside and for their edge, a unit wide.
    void operator()(const ChartPicture::Trace &trace) {
        (*this)(trace.path);
        painter_.setPen(Pen(trace.colour, 1));
        painter_.setBrush(Colour(trace.colour));
        for (const QPointF &dot : trace.dots)
            painter_.drawEllipse(dot, trace.radius, trace.radius);
    }

private:
    QPainter &painter_;
    const ChartPicture &picture_;
};

} // namespace

QTransform ChartPainter::Fit(const ChartPicture &picture, const QRectF &target) {
    // A picture without area would divide by zero; it gets the identity.
    if (picture.width <= 0 || picture.height <= 0)
        return {};
    // The smaller ratio lets both sides fit: 200 x 100 in 400 x 400 takes 2, not 4, and leaves 100
    // above and below.
    const double scale = std::min(target.width() / picture.width, target.height() / picture.height);
    QTransform fit;
    fit.translate(target.x() + (target.width() - picture.width * scale) / 2,
                  target.y() + (target.height() - picture.height * scale) / 2);
    fit.scale(scale, scale);
    return fit;
}

void ChartPainter::Paint(QPainter &painter, const ChartPicture &picture, const QRectF &target) {
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setTransform(Fit(picture, target), true);
    painter.fillRect(QRectF(0, 0, picture.width, picture.height), Colour(picture.background));
    Painting painting(painter, picture);
    for (const ChartPicture::Item &item : picture.items)
        std::visit(painting, item);
    painter.restore();
}

QImage ChartPainter::Image(const ChartPicture &picture, double scale) {
    QImage image(QSize(static_cast<int>(std::lround(picture.width * scale)),
                       static_cast<int>(std::lround(picture.height * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that drawing stays in picture units: 640 x 360 at scale 2
    // fills 1280 x 720 pixels.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Paint(painter, picture, QRectF(0, 0, picture.width, picture.height));
    return image;
}

void ChartPainter::SavePng(const ChartPicture &picture, const QString &path, double scale) {
    // The negated test refuses NaN too. A width of 1000 passes at scale 16 (16000) and is refused
    // at 17.
    if (!(scale > 0) || picture.width * scale > MaxSide || picture.height * scale > MaxSide)
        throw Exception(QStringLiteral("%1 : échelle de l'image hors des limites (%2)")
                            .arg(Shown(path))
                            .arg(scale));
    QImage image = Image(picture, scale);
    image.setDevicePixelRatio(1);
    // Encoded whole in memory first, so that a failure raises before the file is touched.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (image.isNull() || !writer.write(image))
        throw Exception(QStringLiteral("%1 : l'image PNG n'a pas pu être faite (%2)")
                            .arg(Shown(path), writer.errorString()));
    FileDoor::Replace(path, png);
}
