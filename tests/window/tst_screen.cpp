// The main window on the screen: its design place when the whole window fits there, else the
// least move that makes it fit; and its captions whole at the scale it runs at (CTest runs this
// program at several QT_SCALE_FACTOR values, and on a screen of 1024 x 768). The program's other
// windows, opened from the menus, on the screen whole with every control in them.

#include "Bench.h"
#include "FormProbe.h"
#include "ScreenPlace.h"
#include "SeriesWindow.h"
#include "TApplication.h"
#include "Unit2.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QTest>

using MenuItem = QAction *TForm1::*;
Q_DECLARE_METATYPE(MenuItem)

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

// The text as shown: an access key's ampersand is not drawn.
QString TextOf(QWidget *control) {
    auto *label = qobject_cast<QLabel *>(control);
    const QString text = label ? label->text() : static_cast<QAbstractButton *>(control)->text();
    return QString(text).remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

// What is wrong with a control of a window that the operator should see whole: cut by the
// window's edge or by its frame in the layout, or its caption cut. Empty when it is whole.
QString CutControl(QWidget *control) {
    const QString name =
        QStringLiteral("%1 \"%2\"")
            .arg(control->objectName(),
                 qobject_cast<QLabel *>(control) || qobject_cast<QAbstractButton *>(control)
                     ? TextOf(control)
                     : QString());
    if (control->visibleRegion() != QRegion(control->rect()))
        return QStringLiteral("%1 : seule une partie est visible").arg(name);
    auto *label = qobject_cast<QLabel *>(control);
    if ((label && !label->wordWrap()) || qobject_cast<QAbstractButton *>(control)) {
        const int missing =
            control->fontMetrics().horizontalAdvance(TextOf(control)) - TextRoom(control);
        if (missing > 0)
            return QStringLiteral("%1 : %2 px manquent au texte").arg(name).arg(missing);
    }
    return {};
}

QString CutControls(QWidget *window) {
    QStringList cut;
    for (QWidget *control : window->findChildren<QWidget *>()) {
        const bool operated =
            qobject_cast<QLabel *>(control) || qobject_cast<QAbstractButton *>(control) ||
            qobject_cast<QComboBox *>(control) || qobject_cast<QAbstractSpinBox *>(control) ||
            qobject_cast<QLineEdit *>(control);
        if (operated && control->isVisible() && control->window() == window)
            if (const QString why = CutControl(control); !why.isEmpty())
                cut << why;
    }
    return cut.join(QStringLiteral("; "));
}

} // namespace

class TestScreen : public QObject {
    Q_OBJECT

private slots:
    void placeOnScreens_data();
    void placeOnScreens();
    void windowWholeOnItsScreen();
    void captionsWholeAtThisScale();
    void ownWindowsWholeOnTheScreen_data();
    void ownWindowsWholeOnTheScreen();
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

void TestScreen::ownWindowsWholeOnTheScreen_data() {
    QTest::addColumn<QAction * TForm1::*>("item");
    QTest::addColumn<QString>("window");
    QTest::newRow("Série de mesures") << &TForm1::Seriedemesures1 << "SeriesWindow";
    QTest::newRow("Aide") << &TForm1::Aide2 << "HelpWindow";
    QTest::newRow("A propos") << &TForm1::Apropos1 << "Form2";
}

// Each window opened by a click in the menus: its frame in the screen's free area, every
// control of it whole inside it.
void TestScreen::ownWindowsWholeOnTheScreen() {
    QFETCH(QAction * TForm1::*, item);
    QFETCH(QString, window);
    Application->HelpFile = QStringLiteral(VELANOR_BUILT_HELP_FILE);
    Bench bench;
    TForm1 &form = *bench.form;
    TForm2 about(&form);
    Form2 = &about;
    FormProbe::ShowActive(form);
    FormProbe::ChooseByMouse(form, form.*item);
    QWidget *opened = nullptr;
    for (QWidget *candidate : QApplication::topLevelWidgets())
        if (candidate->objectName() == window && candidate->isVisible())
            opened = candidate;
    QVERIFY2(opened, qPrintable(window));
    QVERIFY(QTest::qWaitForWindowExposed(opened));
    const QRect available = form.screen()->availableGeometry();
    qInfo("screen %dx%d at %g, window at (%d, %d), %dx%d", available.width(), available.height(),
          opened->devicePixelRatio(), opened->x(), opened->y(), opened->width(), opened->height());
    QVERIFY(available.contains(opened->frameGeometry()));
    const QString cut = CutControls(opened);
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
    if (auto *series = qobject_cast<SeriesWindow *>(opened))
        QCOMPARE(series->StartButton->visibleRegion(), QRegion(series->StartButton->rect()));
    Form2 = nullptr;
}

QTEST_MAIN(TestScreen)
#include "tst_screen.moc"
