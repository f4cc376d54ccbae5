// The window as an operator uses it, on a real X server: menus opened with the mouse and by
// their access keys, Tab and the keys on the scroll bars, clicks on their arrows, what a
// screen reader is told, and the window closed through its frame.

#include "Bench.h"
#include "FormProbe.h"
#include "TComLed.h"
#include "WindowStop.h"

#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWindow>
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace FormProbe;

namespace {

// The spot of one part of a scroll bar (an arrow, or the groove on either side of the thumb).
QPoint SpotOf(QScrollBar *bar, QStyle::SubControl part) {
    // The option describes the bar as it stands now, since the groove on either side of the thumb
    // depends on the thumb's place. A spot is therefore good only until the value changes, and
    // callers must ask again before each click.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.subControls = QStyle::SC_All;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar).center();
}

// A widget without an accessible interface gives "(none)", so the comparison fails with a readable
// text instead of a null pointer being followed. Qt keeps ownership of the interface, so nothing
// is deleted here.
QString Accessible(QWidget *widget, QAccessible::Text text) {
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(text) : QStringLiteral("(none)");
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot whose name ends in _data
// supplies the rows for the slot of the same name. Each test, and each row, builds its own Bench
// and so starts from a fresh window.
class TestOperator : public QObject {
    Q_OBJECT

private slots:
    void statusBarKeepsItsTextThroughTheMenus();
    void accessKeysOpenTheMenus_data();
    void accessKeysOpenTheMenus();
    void tabReachesTheScrollBarsInDesignOrder_data();
    void tabReachesTheScrollBarsInDesignOrder();
    void scrollBarKeysRunTheHandler_data();
    void scrollBarKeysRunTheHandler();
    void scrollBarArrowsAndGrooveRunTheHandler();
    void screenReaderNamesAndLightStates();
    // Last: its SIGTERM row leaves the stop signals to the window's handler.
    void windowClosedReleasesThePort_data();
    void windowClosedReleasesThePort();
};

// In Qt, highlighting a menu item sends a status tip, and an empty tip can clear the message that
// currentMessage() returns. The test sets a message that differs from the one at start, then
// passes over the items of three menus to see that it survives.
void TestOperator::statusBarKeepsItsTextThroughTheMenus() {
    Bench bench;
    TForm1 &form = *bench.form;
    ShowActive(form);
    const QString infraRed = QStringLiteral("Liaison infra-rouge (Module 7)");
    ChooseByMouse(form, form.Liaisoninfrarouge1);
    QCOMPARE(form.StatusBar1->currentMessage(), infraRed);

    // Each menu opened with the mouse, and each of its items passed over.
    for (QMenu *menu : {form.Fichier1, form.Modules1, form.Aide1}) {
        // The menu is opened through its first item, so each menu listed must have at least one.
        OpenMenuOf(form, menu->actions().first());
        QCOMPARE(form.StatusBar1->currentMessage(), infraRed);
        for (QAction *item : menu->actions()) {
            QTest::mouseMove(menu, menu->actionGeometry(item).center());
            // The highlight follows the mouse through the event loop. Waiting for it makes sure
            // that the status text is read after the item became active, not before.
            QTRY_COMPARE(menu->activeAction(), item);
            QVERIFY2(form.StatusBar1->currentMessage() == infraRed, qPrintable(item->text()));
        }
        // The first Escape closes the popup, the second goes to the menu bar, which can stay
        // active after its popup has gone. The next round then starts with the menu closed.
        QTest::keyClick(menu, Qt::Key_Escape);
        QTest::keyClick(form.MainMenu1, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
    }

    // Module 10 leaves the text as it was.
    ChooseByMouse(form, form.Liaisoninfrarouge2);
    // The module changes to 10 while the status bar still shows the text of Module 7, so the text
    // can't be used to tell which module is current.
    QCOMPARE(CurrentModule, 10);
    QCOMPARE(form.StatusBar1->currentMessage(), infraRed);
}

void TestOperator::accessKeysOpenTheMenus_data() {
    QTest::addColumn<int>("menuKey");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("itemKey");
    QTest::addColumn<int>("module");
    QTest::addColumn<QString>("status");
    QTest::newRow("Alt+M, P") << int(Qt::Key_M) << "Modules1" << int(Qt::Key_P) << 4
                              << "Mesure de la pression (Module 4)";
    QTest::newRow("Alt+M, S") << int(Qt::Key_M) << "Modules1" << int(Qt::Key_S) << 6
                              << "Stockage et sauvegarde des données (Module 6)";
    // Module 10 has no status text of its own here: the one shown at start, for Module 3, stays.
    QTest::newRow("Alt+M, R") << int(Qt::Key_M) << "Modules1" << int(Qt::Key_R) << 10
                              << "Commande de la turbine (Module 3)";
    // Escape chooses nothing, so both the module and the text must be those of the start.
    QTest::newRow("Alt+F, Escape") << int(Qt::Key_F) << "Fichier1" << int(Qt::Key_Escape) << 3
                                   << "Commande de la turbine (Module 3)";
}

void TestOperator::accessKeysOpenTheMenus() {
    QFETCH(int, menuKey);
    QFETCH(QString, menu);
    QFETCH(int, itemKey);
    QFETCH(int, module);
    QFETCH(QString, status);
    Bench bench;
    TForm1 &form = *bench.form;
    ShowActive(form);
    QTest::keyClick(&form, Qt::Key(menuKey), Qt::AltModifier);
    auto *opened = Find<QMenu>(form, menu);
    // The next key is sent to the popup itself, which must be on the screen by then.
    QVERIFY(QTest::qWaitForWindowExposed(opened));
    // Opening a menu must not touch the text. The same string serves for all rows because a new
    // window starts on Module 3.
    QCOMPARE(form.StatusBar1->currentMessage(), QString("Commande de la turbine (Module 3)"));
    // Inside an open menu the letter alone picks the item, so Alt is not held here.
    QTest::keyClick(opened, Qt::Key(itemKey));
    QTRY_VERIFY(!opened->isVisible());
    QCOMPARE(CurrentModule, module);
    QCOMPARE(form.StatusBar1->currentMessage(), status);
}

// "path" holds the steps given to Operate before tabbing, and "cycle" the names expected in order,
// starting at Button12. A scroll bar is listed only in the states where Tab should stop on it:
// ScrollBar1 needs the motor on, ScrollBar3 needs RadioButton6.
void TestOperator::tabReachesTheScrollBarsInDesignOrder_data() {
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QStringList>("cycle");
    const QStringList general = {"Button7", "Button8", "Button9", "Button10", "Button11"};
    QTest::newRow("3, motor off") << QStringList{} << QStringList{"Button12", "Button1"} + general;
    QTest::newRow("3, motor on") << QStringList{"RadioButton2"}
                                 << QStringList{"Button12", "Button1", "ScrollBar1"} + general;
    QTest::newRow("6, reading") << QStringList{"Stockageetsauvegardedesdonnes1"}
                                << QStringList{"Button12", "Button4", "ScrollBar2"} + general;
    QTest::newRow("6, saving") << QStringList{"Stockageetsauvegardedesdonnes1", "RadioButton6"}
                               << QStringList{"Button12", "Button4", "ScrollBar2", "ScrollBar3"} +
                                      general;
    QTest::newRow("7") << QStringList{"Liaisoninfrarouge1"}
                       << QStringList{"Button12", "Button5", "ScrollBar4"} + general;
    QTest::newRow("9") << QStringList{"Alimentation1"}
                       << QStringList{"Button12", "Button6", "ScrollBar5"} + general;
}

// From "Temps" (the last general button), Tab goes round the window once.
void TestOperator::tabReachesTheScrollBarsInDesignOrder() {
    QFETCH(QStringList, path);
    QFETCH(QStringList, cycle);
    Bench bench;
    TForm1 &form = *bench.form;
    ShowActive(form);
    Operate(form, path);
    // The tab order is a ring, so the walk needs a fixed start.
    form.Button12->setFocus(Qt::MouseFocusReason);
    QCOMPARE(QApplication::focusWidget(), form.Button12);
    QStringList seen = {form.Button12->objectName()};
    // The walk ends on the return to Button12, tested before the name is added, so that it appears
    // once. The bound of 30 ends the loop if focus never comes back, and the comparison below then
    // shows where it went.
    for (int tab = 0; tab < 30; ++tab) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == form.Button12)
            break;
        // Which button of the radio group Tab enters by is the toolkit's choice.
        if (!qobject_cast<QRadioButton *>(QApplication::focusWidget()))
            seen << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(seen, cycle);
}

void TestOperator::scrollBarKeysRunTheHandler_data() {
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("labels");
    const QStringList motorOn = {"RadioButton2"};
    const QStringList storage = {"Stockageetsauvegardedesdonnes1"};
    QTest::newRow("speed, Right x3")
        << motorOn << "ScrollBar1" << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right} << 3
        << QStringList{"Label5=$00", "Label6=$03"};
    // Two pages reach 2048 and Left takes one off: 2047 is $07FF, shown as high byte $07 in Label5
    // and low byte $FF in Label6.
    QTest::newRow("speed, Page Down x2, Left")
        << motorOn << "ScrollBar1" << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Left}
        << 2047 << QStringList{"Label5=$07", "Label6=$FF"};
    // For the address the labels are the other way round from the speed: at 1, Label5 holds the
    // low byte $01 and Label6 the high byte $00.
    QTest::newRow("address, Page Down, Page Up, Right")
        << storage << "ScrollBar2" << QList<int>{Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Right}
        << 1 << QStringList{"Label5=$01", "Label6=$00"};
    QTest::newRow("address, End") << storage << "ScrollBar2" << QList<int>{Qt::Key_End} << 65535
                                  << QStringList{"Label5=$FF", "Label6=$FF"};
    QTest::newRow("data, Page Down")
        << storage + QStringList{"RadioButton6"} << "ScrollBar3" << QList<int>{Qt::Key_PageDown}
        << 16 << QStringList{"Label18=$10"};
    // Left at the minimum must change nothing. If it wrapped or were remembered, the Right after
    // it would not give 1.
    QTest::newRow("infra-red, Left at 0, Right")
        << QStringList{"Liaisoninfrarouge1"} << "ScrollBar4"
        << QList<int>{Qt::Key_Left, Qt::Key_Right} << 1 << QStringList{"Label5=$01"};
    // The bar must stop at 255, the largest value of one byte, and not wrap to $00.
    QTest::newRow("supply, Page Down x16, Right")
        << QStringList{"Alimentation1"} << "ScrollBar5"
        << QList<int>(16, Qt::Key_PageDown) + QList<int>{Qt::Key_Right} << 255
        << QStringList{"Label5=$FF"};
}

// The keys go where the focus is, which Tab put on the scroll bar.
void TestOperator::scrollBarKeysRunTheHandler() {
    QFETCH(QStringList, path);
    QFETCH(QString, bar);
    QFETCH(QList<int>, keys);
    QFETCH(int, position);
    QFETCH(QStringList, labels);
    Bench bench;
    TForm1 &form = *bench.form;
    ShowActive(form);
    Operate(form, path);
    auto *scrollBar = Find<QScrollBar>(form, bar);
    form.Button12->setFocus(Qt::MouseFocusReason);
    // The loop stops on the bar or after 30 tabs; the check after it fails if Tab can't reach the
    // bar.
    for (int tab = 0; tab < 30 && QApplication::focusWidget() != scrollBar; ++tab)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), scrollBar);
    for (int key : keys)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    // The value shows that the bar took the keys, the labels that the form's handler ran for them.
    QCOMPARE(scrollBar->value(), position);
    QCOMPARE(LabelState(form, labels), labels);
}

void TestOperator::scrollBarArrowsAndGrooveRunTheHandler() {
    Bench bench;
    TForm1 &form = *bench.form;
    ShowActive(form);
    ChooseByMouse(form, form.Liaisoninfrarouge1);
    QScrollBar *bar = form.ScrollBar4;
    // The positions add up from one click to the next: 0, 1, 2, then a page of 16 to 18, back to
    // 17, 1 and 0. The order matters, as a bar at its minimum has no groove before the thumb to
    // click on.
    const QList<std::pair<QStyle::SubControl, int>> clicks = {
        {QStyle::SC_ScrollBarAddLine, 1},  {QStyle::SC_ScrollBarAddLine, 2},
        {QStyle::SC_ScrollBarAddPage, 18}, {QStyle::SC_ScrollBarSubLine, 17},
        {QStyle::SC_ScrollBarSubPage, 1},  {QStyle::SC_ScrollBarSubLine, 0},
    };
    for (const auto &[part, position] : clicks) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, SpotOf(bar, part));
        QCOMPARE(bar->value(), position);
        QCOMPARE(InfraRedByte, position);
        QCOMPARE(form.Label5->text(), Slot(HexByte(position)));
    }
}

void TestOperator::screenReaderNamesAndLightStates() {
    Bench bench;
    TForm1 &form = *bench.form;
    ShowActive(form);
    const QList<std::pair<QScrollBar *, QString>> bars = {
        {form.ScrollBar1, "Vitesse de la turbine"},
        {form.ScrollBar2, "Adresse mémoire"},
        {form.ScrollBar3, "Données"},
        {form.ScrollBar4, "Octet à émettre"},
        {form.ScrollBar5, "Réglage de l'alimentation"},
    };
    for (const auto &[bar, name] : bars)
        QCOMPARE(Accessible(bar, QAccessible::Name), name);

    const QList<TComLed *> lights = {form.ComLed1, form.ComLed2, form.ComLed3};
    QCOMPARE(Accessible(form.ComLed1, QAccessible::Name), QString("Connexion"));
    QCOMPARE(Accessible(form.ComLed2, QAccessible::Name), QString("RxD"));
    QCOMPARE(Accessible(form.ComLed3, QAccessible::Name), QString("TxD"));
    // The lights are read before the port is opened, so all three must be out.
    for (TComLed *light : lights)
        QCOMPARE(Accessible(light, QAccessible::Description), QString("éteint"));

    // Button7 both opens and closes the port. Opening it must light only the connection light of
    // the two checked, as no byte has to arrive for that.
    QTest::mouseClick(form.Button7, Qt::LeftButton);
    QVERIFY(form.ComPort1->Connected());
    QCOMPARE(Accessible(form.ComLed1, QAccessible::Description), QString("allumé"));
    QCOMPARE(Accessible(form.ComLed2, QAccessible::Description), QString("éteint"));
    QTest::mouseClick(form.Button7, Qt::LeftButton);
    QVERIFY(!form.ComPort1->Connected());
    QCOMPARE(Accessible(form.ComLed1, QAccessible::Description), QString("éteint"));
}

void TestOperator::windowClosedReleasesThePort_data() {
    QTest::addColumn<bool>("signalled"); // by SIGTERM, else by the frame's close box
    QTest::newRow("frame's close box") << false;
    QTest::newRow("SIGTERM") << true;
}

// The frame's close box skips "&Quitter", and `kill` or the end of the session closes the windows
// as their frames do: either way the port is released when the window goes, as it was found (its
// modes and speeds) and open to others (no TIOCEXCL).
void TestOperator::windowClosedReleasesThePort() {
    QFETCH(bool, signalled);
    Bench bench;
    TForm1 &form = *bench.form;
    // This second descriptor is opened before the program takes the port, since TIOCEXCL would
    // refuse later opens. Modes and speeds belong to the terminal, not to a descriptor, so it sees
    // what the program changes. O_NOCTTY keeps the line from becoming the controlling terminal.
    const int line =
        open(QFile::encodeName(bench.BoardPath()).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    QVERIFY(line >= 0);
    // A failed check returns from the function at once, so the guard closes the line on every way
    // out.
    const auto closeLine = qScopeGuard([line] { close(line); });
    // Zeroed, as is the later copy, so that bytes the ioctl may not write can't make the two
    // differ.
    termios2 found{};
    QCOMPARE(ioctl(line, TCGETS2, &found), 0);
    ShowActive(form);
    QTest::mouseClick(form.Button7, Qt::LeftButton);
    QVERIFY(form.ComPort1->Connected());
    if (signalled) {
        // Without a handler SIGTERM would end the test program itself. The window closes later,
        // from the event loop, hence the wait after the signal.
        CloseWindowsOnStopSignals();
        QCOMPARE(kill(getpid(), SIGTERM), 0);
        QTRY_VERIFY(!form.isVisible());
    } else {
        // Closing the QWindow takes the path of a close from the frame, and it has taken effect
        // when the call returns.
        QVERIFY(form.windowHandle()->close());
        QVERIFY(!form.isVisible());
    }
    // The form is destroyed here, so the reference taken above must not be used any more.
    bench.form.reset();
    termios2 left{};
    QCOMPARE(ioctl(line, TCGETS2, &left), 0);
    // Compared as hex so that a failure shows which bytes differ.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&left), sizeof left).toHex(),
             QByteArray(reinterpret_cast<const char *>(&found), sizeof found).toHex());
    // Starts at -1 so that 0 can only come from the ioctl. The flag is read as well as tried
    // below, because a privileged process may open an exclusive terminal anyway.
    int exclusive = -1;
    QCOMPARE(ioctl(line, TIOCGEXCL, &exclusive), 0);
    QCOMPARE(exclusive, 0);
    TComPort other;
    other.SetPort(bench.BoardPath());
    other.Open();
    QVERIFY(other.Connected());
}

QTEST_MAIN(TestOperator)
#include "tst_operator.moc"
