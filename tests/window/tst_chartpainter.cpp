// The chart as the window paints it against the chart as its SVG file shows it, the chart's PNG
// file through the door, and what hovering a point of the chart tells.

#include "Accounts.h"
#include "Chart.h"
#include "ChartPainter.h"
#include "ChartView.h"
#include "Exception.h"
#include "Files.h"

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QToolTip>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(std::function<Chart()>)

namespace {

using Mark = Chart::Mark;
using Values = QList<std::optional<double>>;

// A pressure series: two readings, a failure (no values), a skipped slot, a doubtful row (with
// its values), a row missing one reading.
Chart Pressure(int rows) {
    Chart chart(Chart::Title(QStringLiteral("pression"), QStringLiteral("2026-12-16 09:00:00")),
                {QStringLiteral("ronflement"), QStringLiteral("pression")});
    for (int row = 0; row < rows; ++row) {
        const Mark mark = row % 13 == 5   ? Mark::Failed
                          : row % 17 == 9 ? Mark::Skipped
                          : row % 19 == 7 ? Mark::Doubtful
                                          : Mark::None;
        const bool read = mark == Mark::None || mark == Mark::Doubtful;
        chart.Add(row,
                  {read ? Values::value_type(row * 37 % 256) : std::nullopt,
                   read && row % 11 != 3 ? Values::value_type(row * 5 % 256) : std::nullopt},
                  mark, row);
    }
    return chart;
}

// The board's clock across midnight, a failure among its replies.
Chart Clock() {
    Chart chart(Chart::Title(QStringLiteral("heure"), QStringLiteral("2026-12-16 23:58:50")),
                {QStringLiteral("heures carte"), QStringLiteral("minutes carte")});
    for (int row = 0; row < 40; ++row) {
        const int minutes = (23 * 60 + 50 + row) % (24 * 60);
        const Mark mark = row == 7 ? Mark::Failed : Mark::None;
        chart.Add(row * 1.5,
                  {mark == Mark::None ? Values::value_type(minutes / 60) : std::nullopt,
                   mark == Mark::None ? Values::value_type(minutes % 60) : std::nullopt},
                  mark, row);
    }
    return chart;
}

Chart Slaves() {
    QStringList names;
    for (int slave = 1; slave <= 6; ++slave)
        names << QStringLiteral("esclave %1").arg(slave);
    Chart chart(Chart::Title(QStringLiteral("esclaves"), QStringLiteral("2026-12-16 10:00:00")),
                names);
    for (int row = 0; row < 20; ++row) {
        const Mark mark = row == 4 ? Mark::Skipped : row == 12 ? Mark::Failed : Mark::None;
        Values values;
        for (int slave = 0; slave < 6; ++slave)
            values << (mark == Mark::None ? Values::value_type((row + slave) / 3 % 2)
                                          : std::nullopt);
        chart.Add(row, values, mark, row);
    }
    return chart;
}

// Two runs in one file: the second starts a minute after the first by the clock.
Chart TwoRuns() {
    Chart chart(Chart::Title(QStringLiteral("pression"), QStringLiteral("2026-12-16 09:00:00")),
                {QStringLiteral("ronflement"), QStringLiteral("pression")});
    const QDateTime start(QDate(2026, 12, 16), QTime(9, 0), QTimeZone(0));
    for (int run = 0; run < 2; ++run)
        for (int row = 0; row < 15; ++row)
            chart.Add(row, {row * 17 % 256, 200 - row * 9}, row == 6 ? Mark::Skipped : Mark::None,
                      row, start.addSecs(run * 60 + row));
    return chart;
}

bool Run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Each item of the picture alone on its background.
QList<ChartPicture> Alone(const ChartPicture &picture) {
    QList<ChartPicture> alone;
    for (const ChartPicture::Item &item : picture.items) {
        ChartPicture one = picture;
        one.items = {item};
        alone << one;
    }
    return alone;
}

// The pictures' SVG files as rsvg-convert renders them, one under the other in one image: each
// file nested whole in a document that stacks a few (rsvg-convert draws at most 32767 pixels
// down).
QImage Rendered(const QList<ChartPicture> &pictures, const QString &folder) {
    constexpr qsizetype Stacked = 32;
    const ChartPicture &first = pictures.front();
    QImage image(QSize(qRound(first.width), qRound(first.height * pictures.size())),
                 QImage::Format_RGB32);
    QPainter painter(&image);
    for (qsizetype from = 0; from < pictures.size(); from += Stacked) {
        const qsizetype count = std::min(Stacked, pictures.size() - from);
        QByteArray svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" "
                                        "height=\"%2\">\n")
                             .arg(first.width)
                             .arg(first.height * count)
                             .toUtf8();
        for (qsizetype k = 0; k < count; ++k) {
            QByteArray one = pictures[from + k].Svg();
            one.remove(0, one.indexOf("<svg") + 4);
            svg += "<svg y=\"" + QByteArray::number(first.height * k) + '"' + one;
        }
        svg += "</svg>\n";
        const QString svgPath = folder + QStringLiteral("/graphique.svg");
        const QString pngPath = folder + QStringLiteral("/rsvg.png");
        Put(svgPath, svg);
        if (!Run(QStringLiteral("rsvg-convert"), {QStringLiteral("-o"), pngPath, svgPath}))
            return {};
        painter.drawImage(QPointF(0, first.height * from), QImage(pngPath));
    }
    return image;
}

// The same painted, each `shift` to the right.
QImage Painted(const QList<ChartPicture> &pictures, double shift = 0) {
    const ChartPicture &first = pictures.front();
    QImage image(QSize(qRound(first.width), qRound(first.height * pictures.size())),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (qsizetype k = 0; k < pictures.size(); ++k)
        ChartPainter::Paint(painter, pictures[k],
                            QRectF(shift, first.height * k, first.width, first.height));
    return image;
}

// What is drawn over white in a rectangle of an image: how much each channel is darkened in
// all, and where the darkening's centre lies.
struct Ink {
    double red = 0, green = 0, blue = 0;
    QPointF centre;

    double Total() const { return red + green + blue; }
};

Ink Measured(const QImage &image, const QRect &area) {
    Ink ink;
    QPointF weighted;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = line[x];
            const double red = 255 - qRed(pixel);
            const double green = 255 - qGreen(pixel);
            const double blue = 255 - qBlue(pixel);
            ink.red += red;
            ink.green += green;
            ink.blue += blue;
            weighted += QPointF(x + 0.5, y + 0.5) * (red + green + blue);
        }
    }
    if (ink.Total() > 0)
        ink.centre = weighted / ink.Total() - QPointF(area.topLeft());
    return ink;
}

// Why two renderings of one picture differ: the ink of a channel by more than a fifth (and more
// than a few pixels' worth: a light grey tick is little ink), or its centre by more than a
// pixel. Empty when they look the same.
QString Difference(const Ink &painted, const Ink &rendered, bool placed = true) {
    constexpr double Slack = 3 * 255;
    const auto near = [Slack](double a, double b) {
        return std::abs(a - b) <= std::max(Slack, 0.2 * std::max(a, b));
    };
    if (!near(painted.red, rendered.red) || !near(painted.green, rendered.green) ||
        !near(painted.blue, rendered.blue))
        return QStringLiteral("encre peinte %1/%2/%3, rendue %4/%5/%6")
            .arg(painted.red)
            .arg(painted.green)
            .arg(painted.blue)
            .arg(rendered.red)
            .arg(rendered.green)
            .arg(rendered.blue);
    const QPointF apart = painted.centre - rendered.centre;
    if (placed && rendered.Total() > Slack && std::hypot(apart.x(), apart.y()) > 1)
        return QStringLiteral("centre peint (%1, %2), rendu (%3, %4)")
            .arg(painted.centre.x())
            .arg(painted.centre.y())
            .arg(rendered.centre.x())
            .arg(rendered.centre.y());
    return {};
}

// The squares of the picture where its painting differs from its SVG's rendering, and why: the
// whole is compared a square at a time, by its ink alone (the items are compared one by one for
// where they lie; a square's edge may cut a line where the two renderers shade it a little
// differently).
QStringList Differences(const QImage &painted, const QImage &rendered) {
    constexpr int Square = 40;
    QStringList differences;
    for (int y = 0; y < painted.height(); y += Square)
        for (int x = 0; x < painted.width(); x += Square) {
            const QRect square =
                QRect(x, y, Square, Square).intersected(QRect(QPoint(), painted.size()));
            const QString why =
                Difference(Measured(painted, square), Measured(rendered, square), false);
            if (!why.isEmpty())
                differences << QStringLiteral("(%1, %2) : %3").arg(x).arg(y).arg(why);
        }
    return differences;
}

// The items of `pictures` whose painting differs from their SVG's rendering, and why.
QStringList Differences(const QList<ChartPicture> &pictures, const QImage &painted,
                        const QImage &rendered) {
    QStringList differences;
    const QSize size(qRound(pictures.front().width), qRound(pictures.front().height));
    for (qsizetype k = 0; k < pictures.size(); ++k) {
        const QRect tile(QPoint(0, size.height() * k), size);
        const QString why = Difference(Measured(painted, tile), Measured(rendered, tile));
        if (!why.isEmpty())
            differences << QStringLiteral("%1 : %2").arg(k).arg(why);
    }
    return differences;
}

// How many of the pictures have ink.
qsizetype Inked(const QList<ChartPicture> &pictures, const QImage &rendered) {
    const QSize size(qRound(pictures.front().width), qRound(pictures.front().height));
    qsizetype inked = 0;
    for (qsizetype k = 0; k < pictures.size(); ++k)
        inked += Measured(rendered, QRect(QPoint(0, size.height() * k), size)).Total() > 3 * 255;
    return inked;
}

// Counts the paint events of the object it filters.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(int &paints) : paints_(paints) {}
    bool eventFilter(QObject *, QEvent *event) override {
        paints_ += event->type() == QEvent::Paint;
        return false;
    }

private:
    int &paints_;
};

} // namespace

class TestChartPainter : public QObject {
    Q_OBJECT

private slots:
    void paintedAsTheSvgShows_data();
    void paintedAsTheSvgShows();
    void pngSavedThroughTheDoor_data();
    void pngSavedThroughTheDoor();
    void tipTellsTheSliceUnderThePointer_data();
    void tipTellsTheSliceUnderThePointer();
    void viewTipsAtThePointer();
    void viewPaintsThePicture();
    void textLaidOutAtItsSize_data();
    void textLaidOutAtItsSize();
    void viewRepaintsOnlyWhatIsDrawnAnew();
};

void TestChartPainter::paintedAsTheSvgShows_data() {
    QTest::addColumn<std::function<Chart()>>("chart");
    QTest::addColumn<bool>("alone"); // each item compared alone too: all kinds are in these
    QTest::newRow("pression") << std::function<Chart()>([] { return Pressure(30); }) << true;
    QTest::newRow("pression, 3000 lignes")
        << std::function<Chart()>([] { return Pressure(3000); }) << false;
    QTest::newRow("pression, un jour")
        << std::function<Chart()>([] { return Pressure(86400); }) << false;
    QTest::newRow("heure") << std::function<Chart()>(Clock) << false;
    QTest::newRow("esclaves") << std::function<Chart()>(Slaves) << true;
    QTest::newRow("deux départs") << std::function<Chart()>(TwoRuns) << true;
}

// The whole picture a square at a time, then, for a few, each item alone: one left out, or drawn
// elsewhere, in another colour or another width, shows; the comparison sees each item drawn two
// pixels aside, and each left out.
void TestChartPainter::paintedAsTheSvgShows() {
    QFETCH(std::function<Chart()>, chart);
    QTemporaryDir dir;
    const ChartPicture picture = chart().Picture();
    const QImage whole = Rendered({picture}, dir.path());
    QVERIFY(!whole.isNull());
    QStringList differences = Differences(Painted({picture}), whole);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
    QFETCH(bool, alone);
    if (!alone)
        return;

    const QList<ChartPicture> items = Alone(picture);
    const QImage rendered = Rendered(items, dir.path());
    QVERIFY(!rendered.isNull());
    const QImage painted = Painted(items);
    QCOMPARE(painted.size(), rendered.size());
    differences = Differences(items, painted, rendered);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));

    const qsizetype inked = Inked(items, rendered);
    QVERIFY(inked > 10);
    QCOMPARE(Differences(items, Painted(items, 2), rendered).size(), inked);
    QImage blank = rendered;
    blank.fill(Qt::white);
    QCOMPARE(Differences(items, blank, rendered).size(), inked);
}

void TestChartPainter::pngSavedThroughTheDoor_data() {
    QTest::addColumn<QString>("target"); // what stands at the name
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("saved");
    QTest::newRow("a new file") << "nothing" << 1.0 << true;
    QTest::newRow("at 200 %") << "nothing" << 2.0 << true;
    QTest::newRow("an old image") << "file" << 1.0 << true;
    QTest::newRow("a folder") << "folder" << 1.0 << false;
    QTest::newRow("another account's link") << "member link" << 1.0 << false;
    QTest::newRow("no scale") << "nothing" << 0.0 << false;
    QTest::newRow("not a number") << "nothing" << std::nan("") << false;
    QTest::newRow("too large") << "nothing" << 40.0 << false;
}

// The image replaces what the door lets it replace, and is then a PNG image of the picture's
// size times the scale; anything else is refused with the file's name, leaving it as it was.
void TestChartPainter::pngSavedThroughTheDoor() {
    QFETCH(QString, target);
    QFETCH(double, scale);
    QFETCH(bool, saved);
    if (target == QLatin1String("member link") && geteuid() != 0)
        QSKIP("Acting as a second account needs root");
    QTemporaryDir shared, rootOnly;
    QVERIFY(chmod(QFile::encodeName(shared.path()).constData(), 01777) == 0);
    const QString path = shared.filePath(QStringLiteral("graphique.png"));
    const QString kept = rootOnly.filePath(QStringLiteral("garde.png"));
    Put(kept, "garde\n");
    if (target == QLatin1String("file"))
        Put(path, "ancienne image\n");
    if (target == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    if (target == QLatin1String("member link"))
        AsMember([&] { QVERIFY(QFile::link(kept, path)); });
    const ChartPicture picture = Pressure(30).Picture();
    try {
        ChartPainter::SavePng(picture, path, scale);
        QVERIFY2(saved, "saved");
    } catch (const Exception &error) {
        QVERIFY2(!saved, qPrintable(error.Message()));
        QVERIFY2(error.Message().startsWith(path + QStringLiteral(" : ")),
                 qPrintable(error.Message()));
    }
    QCOMPARE(Contents(kept), QByteArray("garde\n"));
    const QStringList left =
        QDir(shared.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    QCOMPARE(left, target == QLatin1String("nothing") && !saved ? QStringList()
                                                                : QStringList{"graphique.png"});
    if (!saved)
        return;
    const QImage image(path, "png");
    QCOMPARE(image.size(), QSize(960, 540) * scale);
    QProcess file;
    file.start(QStringLiteral("file"), {QStringLiteral("-b"), path});
    QVERIFY(file.waitForFinished(30000));
    QVERIFY2(file.readAllStandardOutput().startsWith(QStringLiteral("PNG image data, %1 x %2")
                                                         .arg(image.width())
                                                         .arg(image.height())
                                                         .toLatin1()),
             "file(1)");
}

void TestChartPainter::tipTellsTheSliceUnderThePointer_data() {
    QTest::addColumn<std::function<Chart()>>("chart");
    QTest::addColumn<double>("seconds"); // where the pointer is, in time
    QTest::addColumn<QString>("tip");    // empty: none
    const std::function<Chart()> pressure = [] { return Pressure(30); };
    QTest::newRow("two values") << pressure << 2.0
                                << "Temps : 2 s\nronflement : 74\npression : 10\nStatut : ok";
    QTest::newRow("one value") << pressure << 3.0
                               << "Temps : 3 s\nronflement : 111\npression : —\nStatut : ok";
    QTest::newRow("failed") << pressure << 5.0
                            << "Temps : 5 s\nronflement : —\npression : —\nStatut : échec";
    QTest::newRow("doubtful") << pressure << 7.0
                              << "Temps : 7 s\nronflement : 3\npression : 35\nStatut : douteux";
    QTest::newRow("skipped") << pressure << 9.0
                             << "Temps : 9 s\nronflement : —\npression : —\nStatut : créneau "
                                "sauté";
    QTest::newRow("between rows, nearest") << pressure << 2.2
                                           << "Temps : 2 s\nronflement : "
                                              "74\npression : 10\nStatut : ok";
    QTest::newRow("between rows, out of reach") << pressure << 2.5 << "";
    QTest::newRow("beyond the last row") << pressure << 29.9 << "";
    QTest::newRow("the clock") << std::function<Chart()>(Clock) << 15.0
                               << "Temps : 15 s\nheure de la carte : 00:00\nStatut : ok";
    QTest::newRow("a minute on") << std::function<Chart()>([] { return Pressure(100); }) << 75.0
                                 << "Temps : 0:01:15 (75 s)\nronflement : 215\npression : "
                                    "119\nStatut : ok";
    QTest::newRow("slaves") << std::function<Chart()>(Slaves) << 0.0
                            << "Temps : 0 s\nesclave 1 : 00\nesclave 2 : 00\nesclave 3 : "
                               "00\nesclave 4 : 01\nesclave 5 : 01\nesclave 6 : 01\nStatut : ok";
}

// The plotting area of a picture, and where a time lies across it.
QRectF Zone(const ChartPicture &picture) {
    for (const ChartPicture::Item &item : picture.items)
        if (const auto *area = std::get_if<ChartPicture::Area>(&item))
            return area->rect;
    return {};
}

double Across(const ChartPicture &picture, double seconds) {
    const QRectF zone = Zone(picture);
    return zone.left() + (seconds - picture.t0) / (picture.t1 - picture.t0) * zone.width();
}

void TestChartPainter::tipTellsTheSliceUnderThePointer() {
    QFETCH(std::function<Chart()>, chart);
    QFETCH(double, seconds);
    QFETCH(QString, tip);
    const ChartPicture picture = chart().Picture();
    const ChartPicture::Slice *slice = picture.Nearest(Across(picture, seconds), 6);
    QCOMPARE(slice ? picture.Tip(*slice) : QString(), tip);
}

// The view shows the tip of the slice under the pointer, scaled as the picture is; none once
// cleared.
void TestChartPainter::viewTipsAtThePointer() {
    ChartView view;
    view.resize(1920, 1080);
    view.show();
    const Chart chart = Pressure(30);
    view.Show(chart);
    const ChartPicture picture = chart.Picture();
    const QPoint at(qRound(Across(picture, 5) * 2), 400);
    QHelpEvent help(QEvent::ToolTip, at, view.mapToGlobal(at));
    QApplication::sendEvent(&view, &help);
    QCOMPARE(QToolTip::text(), QStringLiteral("Temps : 5 s\nronflement : —\npression : —\n"
                                              "Statut : échec"));
    // The chart grows under the pointer, which stays: the tip tells what now lies there.
    const Chart longer = Pressure(100);
    view.Show(longer);
    const ChartPicture grown = longer.Picture();
    const ChartPicture::Slice *under =
        grown.Nearest(ChartPainter::Fit(grown, view.rect()).inverted().map(QPointF(at)).x(), 6);
    QVERIFY(under);
    QCOMPARE(QToolTip::text(), grown.Tip(*under));
    QVERIFY(QToolTip::text() != QStringLiteral("Temps : 5 s\nronflement : —\npression : —\n"
                                               "Statut : échec"));
    view.Clear();
    QApplication::sendEvent(&view, &help);
    QTRY_VERIFY(!QToolTip::isVisible());
}

// A row that changes nothing drawn costs no painting; one that does, a repaint.
void TestChartPainter::viewRepaintsOnlyWhatIsDrawnAnew() {
    ChartView view;
    view.resize(960, 540);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    int paints = 0;
    PaintCounter counter(paints);
    view.installEventFilter(&counter);
    // A day's series, each column of the chart holding a few hundred rows: a row more falls in
    // the last column, within the values it already spans; a failure adds a mark.
    Chart chart = Pressure(86400);
    view.Show(chart);
    QTRY_VERIFY(paints > 0);
    QTest::qWait(200);
    const int shown = paints;
    chart.Add(86399.5, {128, 159}, Mark::None, 86400);
    view.Show(chart);
    QTest::qWait(200);
    QCOMPARE(paints, shown);
    chart.Add(86399.6, {}, Mark::Failed, 86401);
    view.Show(chart);
    QTRY_COMPARE(paints, shown + 1);
}

// The view shows the picture as ChartPainter paints it, the new one after each Show, and
// nothing once cleared.
void TestChartPainter::viewPaintsThePicture() {
    ChartView view;
    view.resize(960, 540);
    const QImage empty = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const int rows : {30, 31}) {
        const Chart chart = Pressure(rows);
        view.Show(chart);
        QCOMPARE(view.grab().toImage().convertToFormat(QImage::Format_RGB32),
                 Painted({chart.Picture()}));
    }
    view.Clear();
    QCOMPARE(view.grab().toImage().convertToFormat(QImage::Format_RGB32), empty);
}

void TestChartPainter::textLaidOutAtItsSize_data() {
    QTest::addColumn<double>("fit"); // the picture's scale in the view
    QTest::newRow("half") << 0.5;
    QTest::newRow("two thirds") << 2.0 / 3;
    QTest::newRow("whole") << 1.0;
    QTest::newRow("a third more") << 4.0 / 3;
}

namespace {

// A picture painted as the view paints it, `shown` in size on a screen of that pixel ratio.
QImage PaintedAt(const ChartPicture &picture, QSizeF shown, double ratio) {
    QImage painted((shown * ratio).toSize(), QImage::Format_RGB32);
    painted.setDevicePixelRatio(ratio);
    painted.fill(Qt::white);
    QPainter painter(&painted);
    ChartPainter::Paint(painter, picture, QRectF(QPointF(), shown));
    painter.end();
    painted.setDevicePixelRatio(1);
    return painted;
}

// A text of a picture drawn in an image of `pixels` as the picture `scale` times its size would
// show it, in the image's own pixels and with a font of the size it is shown at, without any
// scaling, and laid out by that font's metrics on that image.
QImage DrawnAt(const ChartPicture::Text &text, const QString &families, QSize pixels,
               double scale) {
    QImage drawn(pixels, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QFont font;
    font.setFamilies(families.split(QStringLiteral(", ")));
    font.setPointSizeF(std::lround(text.size) * scale * 72 / drawn.logicalDpiY());
    painter.setFont(font);
    painter.setPen(text.colour.isEmpty() ? QColor(Qt::black) : QColor(text.colour));
    const double advance = QFontMetricsF(font, &drawn).horizontalAdvance(text.text);
    const double start = text.anchor == ChartPicture::Text::Anchor::Start    ? 0
                         : text.anchor == ChartPicture::Text::Anchor::Middle ? -advance / 2
                                                                             : -advance;
    painter.translate(text.at * scale);
    painter.rotate(text.rotation);
    painter.drawText(QPointF(start, 0), text.text);
    return drawn;
}

} // namespace

// Each text of a chart as the view paints it, at a scale in the view and at the screen's (CTest
// runs this at 150 % and 200 % too), against the same text drawn at the size it is shown: the
// same ink in the same place. Letters placed for one size and drawn at another show.
void TestChartPainter::textLaidOutAtItsSize() {
    QFETCH(double, fit);
    const double ratio = qApp->devicePixelRatio();
    const ChartPicture picture = Pressure(30).Picture();
    const QSizeF shown = QSizeF(picture.width, picture.height) * fit;
    QStringList differences;
    for (const ChartPicture &one : Alone(picture)) {
        const auto *text = std::get_if<ChartPicture::Text>(&one.items.front());
        if (!text)
            continue;
        const QImage painted = PaintedAt(one, shown, ratio);
        const QImage drawn = DrawnAt(*text, picture.font, painted.size(), fit * ratio);
        const QString why =
            Difference(Measured(painted, painted.rect()), Measured(drawn, drawn.rect()));
        if (!why.isEmpty())
            differences << QStringLiteral("« %1 » : %2").arg(text->text, why);
    }
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
}

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    TestChartPainter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chartpainter.moc"
