// The main window on the screen: its design place when the whole window fits there, else the
// least move that makes it fit; and its captions whole at the scale it runs at (CTest runs this
// program at several QT_SCALE_FACTOR values).

#include "Bench.h"
#include "ScreenPlace.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QTest>

namespace {

const QPoint Design(226, 323);
const QSize Frame(499, 392); // the design's outer size

// The free area of a screen of `device` pixels, less a panel of `panel` pixels at its foot, in
// the device-independent pixels of Qt's scaling by `scale`.
QRect Available(QSize device, int panel, double scale) {
    return QRect(0, 0, int(device.width() / scale), int((device.height() - panel) / scale));
}

// The width that a control leaves for its text.
int TextRoom(QWidget *control) {
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->contentsRect().width();
    QStyleOptionButton option;
    option.initFrom(control);
    const auto element = qobject_cast<QRadioButton *>(control) ? QStyle::SE_RadioButtonContents
                                                               : QStyle::SE_PushButtonContents;
    return control->style()->subElementRect(element, &option, control).width();
}

QString TextOf(QWidget *control) {
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    return static_cast<QAbstractButton *>(control)->text();
}

} // namespace

class TestScreen : public QObject {
    Q_OBJECT

private slots:
    void placeOnScreens_data();
    void placeOnScreens();
    void windowWholeOnItsScreen();
    void captionsWholeAtThisScale();
};

void TestScreen::placeOnScreens_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("panel");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPoint>("place");
    QTest::newRow("1920x1080, 100 %") << QSize(1920, 1080) << 0 << 1.0 << Design;
    QTest::newRow("1366x768, 100 %, 40 px panel") << QSize(1366, 768) << 40 << 1.0 << Design;
    QTest::newRow("1366x768, 100 %, 60 px panel")
        << QSize(1366, 768) << 60 << 1.0 << QPoint(226, 316);
    QTest::newRow("1366x768, 150 %") << QSize(1366, 768) << 0 << 1.5 << QPoint(226, 120);
    QTest::newRow("1600x1000, 200 %") << QSize(1600, 1000) << 0 << 2.0 << QPoint(226, 108);
    QTest::newRow("1280x720, 125 %") << QSize(1280, 720) << 0 << 1.25 << QPoint(226, 184);
    QTest::newRow("2560x1440, 200 %") << QSize(2560, 1440) << 0 << 2.0 << Design;
    QTest::newRow("800x600, 100 %") << QSize(800, 600) << 0 << 1.0 << QPoint(226, 208);
    QTest::newRow("640x480, 100 %") << QSize(640, 480) << 0 << 1.0 << QPoint(141, 88);
    QTest::newRow("1024x600, 200 %: too small, title bar kept")
        << QSize(1024, 600) << 0 << 2.0 << QPoint(13, 0);
}

void TestScreen::placeOnScreens() {
    QFETCH(QSize, screen);
    QFETCH(int, panel);
    QFETCH(double, scale);
    QFETCH(QPoint, place);
    QCOMPARE(FittedPlace(Design, Frame, Available(screen, panel, scale)), place);
}

void TestScreen::windowWholeOnItsScreen() {
    Bench bench;
    TForm1 &form = *bench.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect available = form.screen()->availableGeometry();
    const bool designFits = available.contains(QRect(Design, Frame));
    qInfo("screen %dx%d at %g, window at (%d, %d)", available.width(), available.height(),
          form.devicePixelRatio(), form.x(), form.y());
    QVERIFY(available.contains(form.frameGeometry()));
    if (designFits)
        QCOMPARE(form.pos(), Design);
    else
        QCOMPARE(form.pos(), FittedPlace(Design, Frame, available));
}

void TestScreen::captionsWholeAtThisScale() {
    Bench bench;
    TForm1 &form = *bench.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QStringList cut;
    for (QWidget *control : form.centralWidget()->findChildren<QWidget *>()) {
        if (!qobject_cast<QLabel *>(control) && !qobject_cast<QAbstractButton *>(control))
            continue;
        const int missing =
            control->fontMetrics().horizontalAdvance(TextOf(control)) - TextRoom(control);
        if (missing > 0)
            cut << QStringLiteral("%1 \"%2\": %3 px missing")
                       .arg(control->objectName(), TextOf(control))
                       .arg(missing);
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    QVERIFY(form.centralWidget()->geometry().bottom() < form.StatusBar1->geometry().top());
}

QTEST_MAIN(TestScreen)
#include "tst_screen.moc"
