// The menu "&Modules": each panel's entry state, the re-selection no-op, and what a selection
// leaves alone.

#include "Bench.h"
#include "FormProbe.h"
#include "TComLed.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>

using namespace FormProbe;

namespace {

// PanelState and ExpectedPanel both walk this list in this order, so their results line up entry
// by entry. A control missing here is never checked, and ExpectedPanel ignores a name in a test
// row that is not in this list.
const QStringList PanelControls = {"RadioButton1", "RadioButton2", "Button1",      "ScrollBar1",
                                   "Button2",      "Button3",      "RadioButton6", "RadioButton7",
                                   "Button4",      "ScrollBar2",   "ScrollBar3",   "Button5",
                                   "ScrollBar4",   "Button6",      "ScrollBar5",   "Button13"};

// Looks the entry up by object name, not by its caption, then picks it with the mouse through the
// menu.
void Choose(TForm1 &form, const QString &item) {
    ChooseByMouse(form, Find<QAction>(form, item));
}

// Visible and enabled state of every panel control, as "Name:VE", "Name:V-" or "Name:--".
QStringList PanelState(TForm1 &form) {
    // The form must already be shown: isVisible() is false for every child of a hidden window,
    // which would make each entry read as hidden.
    QStringList state;
    for (const QString &name : PanelControls) {
        QWidget *control = Find(form, name);
        // A hidden control that is still enabled gives "-E", a mark ExpectedPanel never produces.
        // The comparison therefore requires hidden controls to be disabled too.
        state << name + ':' + (control->isVisible() ? 'V' : '-') +
                     (control->isEnabled() ? 'E' : '-');
    }
    return state;
}

// Builds the list PanelState must return. A control named in neither argument has to be hidden and
// disabled, so a row lists just what its panel shows. For the turbine row, "ScrollBar1" is in
// `disabled` and gives "ScrollBar1:V-", while "Button2" is in neither and gives "Button2:--".
QStringList ExpectedPanel(const QStringList &enabled, const QStringList &disabled) {
    QStringList state;
    for (const QString &name : PanelControls) {
        // `enabled` is looked up first, so a name put in both lists counts as enabled.
        const char *mark = enabled.contains(name) ? "VE" : disabled.contains(name) ? "V-" : "--";
        state << name + ':' + mark;
    }
    return state;
}

// Snapshot of the slave labels' texts in label order, to compare before and after a selection.
// Visibility plays no part in it.
QStringList SlaveTexts(TForm1 &form) {
    QStringList texts;
    for (QLabel *label :
         {form.Label21, form.Label22, form.Label23, form.Label24, form.Label25, form.Label26})
        texts << label->text();
    return texts;
}

// Snapshot of the scroll bar values, read whether or not the bars are shown or enabled.
QList<int> ScrollPositions(TForm1 &form) {
    return {form.ScrollBar1->value(), form.ScrollBar2->value(), form.ScrollBar3->value(),
            form.ScrollBar4->value(), form.ScrollBar5->value()};
}

// Neighbouring entries differ, and so do the last and the first, so walking the list repeatedly
// makes each step a real change of module. The one exception is the very first step after
// start-up, when the turbine is already selected.
const QStringList Items = {"Commandedelaturbine1", "Mesuredelapression1",
                           "Horlogetempsrel1",     "Stockageetsauvegardedesdonnes1",
                           "Liaisoninfrarouge1",   "Alimentation1",
                           "Liaisoninfrarouge2"};

} // namespace

// Qt Test runs the slots in declaration order and calls X_data first to supply the rows of X. Each
// test, and each row of a data-driven one, builds its own Bench and shows the form before
// operating it, so the checks start from module 3.
class TestSelection : public QObject {
    Q_OBJECT

private slots:
    void entryState_data();
    void entryState();
    void shortcutKeys_data();
    void shortcutKeys();
    void reselectionChangesNothing();
    void turbineComesBackMotorOff();
    void storageEntryAfterSaveMode();
    void moduleSevenShowsTheScrollBarByte();
    void traceCodeAndStatusLineKeptOrHidden_data();
    void traceCodeAndStatusLineKeptOrHidden();
    void receptionKeepsTheStatusBarText();
    void selectionLeavesLinkLockoutSlavesAndScrollBars();
};

// Each row streams its values in the order of the addColumn calls, with exactly the declared
// types. `path` holds the steps handed to Operate, and the last one enters the panel under test.
// In `labels`, a trailing "-" stands for hidden, "+" for shown, and "=" is followed by the
// expected text.
void TestSelection::entryState_data() {
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");
    QTest::addColumn<QString>("selectedRadio");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("module");

    // Labels expected hidden after every single entry below except the last row, which checks only
    // the labels tied to the address and data. Label2 and Label17 are kept out of this list
    // because their fate depends on the module entered; traceCodeAndStatusLineKeptOrHidden covers
    // that.
    const QStringList allHiddenTrace = {"Label3-", "Label4-",  "Label14-", "Label15-",
                                        "Label7-", "Label16-", "Label27-"};
    // Goes through module 4 first: the turbine is current at start-up, so choosing it directly
    // would be a no-op and would not run its entry.
    QTest::newRow("3 turbine") << QStringList{"Mesuredelapression1", "Commandedelaturbine1"}
                               << QStringList{"RadioButton1", "RadioButton2", "Button1"}
                               << QStringList{"ScrollBar1"} << "RadioButton1"
                               << allHiddenTrace + QStringList{"Label2-", "Label17-", "Label5-",
                                                               "Label6-", "Label18-", "Label8-",
                                                               "Label9-", "Label19-", "Label20-"}
                               << "Commande de la turbine (Module 3)" << 3;
    // The bare "$" means that no value has been put behind the prefix. RadioButton1 is still
    // expected to be checked although it is hidden here, since hiding a button does not clear it.
    QTest::newRow("4 pressure, no reading yet")
        << QStringList{"Mesuredelapression1"} << QStringList{"Button2"} << QStringList{}
        << "RadioButton1"
        << allHiddenTrace + QStringList{"Label2-",
                                        "Label17-",
                                        "Label5=$",
                                        "Label6=$",
                                        "Label18-",
                                        "Label8-",
                                        "Label9-",
                                        "Label19=Pression : ",
                                        "Label20=Ronflement : "}
        << "Mesure de la pression (Module 4)" << 4;
    // Label19 must be visible with a single space as its text, which is not the same as the hidden
    // "Label19-" of other rows.
    QTest::newRow("5 clock") << QStringList{"Horlogetempsrel1"} << QStringList{"Button3"}
                             << QStringList{} << "RadioButton1"
                             << allHiddenTrace +
                                    QStringList{"Label5=$", "Label6=$",  "Label18-", "Label8-",
                                                "Label9-",  "Label19= ", "Label20-"}
                             << "Horloge temps réel (Module 5)" << 5;
    // The address scroll bar is at 0, hence "$00" in both address labels, while the data label
    // shows "$" alone. Entry also moves the radio selection from RadioButton1 to RadioButton7.
    QTest::newRow("6 storage, first entry")
        << QStringList{"Stockageetsauvegardedesdonnes1"}
        << QStringList{"RadioButton6", "RadioButton7", "Button4", "ScrollBar2"}
        << QStringList{"ScrollBar3"} << "RadioButton7"
        << allHiddenTrace + QStringList{"Label5=$00", "Label6=$00", "Label18=$", "Label8+",
                                        "Label9-",    "Label19-",   "Label20-"}
        << "Stockage et sauvegarde des données (Module 6)" << 6;
    QTest::newRow("7 infra-red") << QStringList{"Liaisoninfrarouge1"}
                                 << QStringList{"Button5", "ScrollBar4"} << QStringList{}
                                 << "RadioButton1"
                                 << allHiddenTrace +
                                        QStringList{"Label5=$00", "Label6-",  "Label18-", "Label8-",
                                                    "Label9-",    "Label19-", "Label20-"}
                                 << "Liaison infra-rouge (Module 7)" << 7;
    QTest::newRow("9 supply") << QStringList{"Alimentation1"}
                              << QStringList{"Button6", "ScrollBar5"} << QStringList{}
                              << "RadioButton1"
                              << allHiddenTrace + QStringList{"Label5=$00", "Label6-", "Label18-",
                                                              "Label8-",    "Label9-", "Label19-",
                                                              "Label20-"}
                              << "Alimentation (Module 9)" << 9;
    // Enters module 7 first to show two things: module 10 hides the Label5 that 7 had shown, and
    // it leaves 7's text in the status bar.
    QTest::newRow("10 reception") << QStringList{"Liaisoninfrarouge1", "Liaisoninfrarouge2"}
                                  << QStringList{"Button13"} << QStringList{} << "RadioButton1"
                                  << allHiddenTrace + QStringList{"Label5-", "Label6-", "Label18-",
                                                                  "Label8-", "Label9-", "Label19-",
                                                                  "Label20-"}
                                  << "Liaison infra-rouge (Module 7)" << 10;
    // The address has to survive a visit to another module. 300 is 0x012C, so Label5 shows the low
    // byte $2C and Label6 the high byte $01. This is the reverse of the turbine panel, where
    // Label5 holds the high byte.
    QTest::newRow("6 storage at 300, again from 5")
        << QStringList{"Stockageetsauvegardedesdonnes1", "ScrollBar2=300", "Horlogetempsrel1",
                       "Stockageetsauvegardedesdonnes1"}
        << QStringList{"RadioButton6", "RadioButton7", "Button4", "ScrollBar2"}
        << QStringList{"ScrollBar3"} << "RadioButton7"
        << QStringList{"Label5=$2C", "Label6=$01", "Label18=$", "Label8+", "Label9-"}
        << "Stockage et sauvegarde des données (Module 6)" << 6;
}

void TestSelection::entryState() {
    QFETCH(QStringList, path);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);
    QFETCH(QString, selectedRadio);
    QFETCH(QStringList, labels);
    QFETCH(QString, status);
    QFETCH(int, module);

    Bench bench;
    TForm1 &form = *bench.form;
    ShowActive(form);
    Operate(form, path);
    // Each entry carries the control's name, so a mismatch reported by QCOMPARE tells which
    // control is wrong.
    QCOMPARE(PanelState(form), ExpectedPanel(enabled, disabled));
    // All four buttons are compared, not just the expected one, so a second button left checked
    // also fails the row.
    for (const QString &radio :
         QStringList{"RadioButton1", "RadioButton2", "RadioButton6", "RadioButton7"})
        QCOMPARE(Find<QRadioButton>(form, radio)->isChecked(), radio == selectedRadio);
    QCOMPARE(LabelState(form, labels), labels);
    QCOMPARE(form.StatusBar1->currentMessage(), status);
    QCOMPARE(CurrentModule, module);
}

// The keys are cast to int because the column is declared as int and Qt Test requires the streamed
// type to match it. Ctrl+T has no row: module 3 is already current at start, so shortcutKeys
// presses it after each of the other keys instead.
void TestSelection::shortcutKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("module");
    QTest::newRow("Ctrl+P") << int(Qt::Key_P) << 4;
    QTest::newRow("Ctrl+H") << int(Qt::Key_H) << 5;
    QTest::newRow("Ctrl+D") << int(Qt::Key_D) << 6;
    QTest::newRow("Ctrl+I") << int(Qt::Key_I) << 7;
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << 9;
    QTest::newRow("Ctrl+R") << int(Qt::Key_R) << 10;
}

void TestSelection::shortcutKeys() {
    QFETCH(int, key);
    QFETCH(int, module);
    Bench bench;
    TForm1 &form = *bench.form;
    ShowActive(form);
    // ShowActive has to come first, as a window shortcut fires only while its window is active.
    QTest::keyClick(&form, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(CurrentModule, module);
    QTest::keyClick(&form, Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(CurrentModule, 3);
    QCOMPARE(form.StatusBar1->currentMessage(), QString("Commande de la turbine (Module 3)"));
}

void TestSelection::reselectionChangesNothing() {
    Bench bench;
    TForm1 &form = *bench.form;
    ShowActive(form);
    // Right after start-up the turbine item is a no-op.
    const QStringList atStart = PanelState(form);
    // Entering module 3 or 6 writes its own title to the status bar, so a surviving "marker" shows
    // that the entry code did not run.
    form.StatusBar1->showMessage("marker");
    Choose(form, "Commandedelaturbine1");
    QCOMPARE(PanelState(form), atStart);
    QCOMPARE(form.StatusBar1->currentMessage(), QString("marker"));

    // Each panel chosen again stays as the operator left it.
    Choose(form, "Stockageetsauvegardedesdonnes1");
    // The radio button comes before the scroll bar: ScrollBar3 is disabled on entry and takes no
    // keys until RadioButton6 is chosen.
    ClickRadio(form.RadioButton6);
    MoveByKeys(form.ScrollBar3, 77);
    form.StatusBar1->showMessage("marker");
    Choose(form, "Stockageetsauvegardedesdonnes1");
    // A real entry would have gone back to RadioButton7, disabled ScrollBar3 and reset the write
    // mode to 0, as storageEntryAfterSaveMode shows. The kept "$4D" is 77 in hexadecimal.
    QVERIFY(form.RadioButton6->isChecked());
    QVERIFY(form.ScrollBar3->isEnabled());
    QCOMPARE(StorageWriteMode, 1);
    QCOMPARE(form.Label18->text(), QString("$4D"));
    QCOMPARE(form.StatusBar1->currentMessage(), QString("marker"));
}

// Contrasts choosing the turbine while it is current, which keeps the motor on, with leaving and
// coming back, which turns it off but keeps the scroll bar's position.
void TestSelection::turbineComesBackMotorOff() {
    Bench bench;
    TForm1 &form = *bench.form;
    ShowActive(form);
    form.ScrollBar1->setValue(4660); // moved while disabled: only the program could
    // Switching on enables the scroll bar and splits its position into two bytes: 4660 is 0x1234,
    // giving 0x12 high and 0x34 low.
    ClickRadio(form.RadioButton2);
    QVERIFY(form.ScrollBar1->isEnabled());
    QCOMPARE(SpeedHigh, 0x12);
    QCOMPARE(SpeedLow, 0x34);
    QVERIFY(form.Label5->isVisible());

    // Still in module 3, so this is the no-op case: motor state, speed and labels must all stay.
    Choose(form, "Commandedelaturbine1");
    QVERIFY(form.RadioButton2->isChecked());
    QVERIFY(form.ScrollBar1->isEnabled());
    QCOMPARE(MotorOffSelected, 0);
    QCOMPARE(form.Label5->text(), QString("$12"));
    QCOMPARE(form.Label6->text(), QString("$34"));
    QVERIFY(form.Label5->isVisible() && form.Label6->isVisible());

    // The detour through module 4 makes the next choice a real entry.
    Choose(form, "Mesuredelapression1");
    Choose(form, "Commandedelaturbine1");
    QVERIFY(form.RadioButton1->isChecked());
    QVERIFY(!form.RadioButton2->isChecked());
    QVERIFY(form.ScrollBar1->isVisible());
    QVERIFY(!form.ScrollBar1->isEnabled());
    // The position outlives the reset although both speed bytes are now 0. That is what lets the
    // click at the end restore 0x12 and 0x34 without moving the bar.
    QCOMPARE(form.ScrollBar1->value(), 4660);
    QCOMPARE(MotorOffSelected, 1);
    QCOMPARE(SpeedHigh, 0);
    QCOMPARE(SpeedLow, 0);
    QVERIFY(!form.Label5->isVisible());
    QVERIFY(!form.Label6->isVisible());

    // "Moteur On" takes the speed from the scroll bar again.
    ClickRadio(form.RadioButton2);
    QCOMPARE(SpeedHigh, 0x12);
    QCOMPARE(SpeedLow, 0x34);
}

// Entry to the storage panel goes back to read mode, yet keeps the address and the data value set
// earlier. Only the display of the data returns to a bare "$".
void TestSelection::storageEntryAfterSaveMode() {
    Bench bench;
    TForm1 &form = *bench.form;
    ShowActive(form);
    Choose(form, "Stockageetsauvegardedesdonnes1");
    MoveByKeys(form.ScrollBar2, 300);
    // 300 = 1 * 256 + 44.
    QCOMPARE(AddressHigh, 1);
    QCOMPARE(AddressLow, 44);
    ClickRadio(form.RadioButton6);
    QVERIFY(form.Label9->isVisible());
    MoveByKeys(form.ScrollBar3, 200);
    // 200 is 0xC8. The label follows the bar now, in write mode, and loses its digits on the next
    // entry.
    QCOMPARE(form.Label18->text(), QString("$C8"));

    Choose(form, "Mesuredelapression1");
    Choose(form, "Stockageetsauvegardedesdonnes1");
    QVERIFY(form.RadioButton7->isChecked());
    QVERIFY(form.ScrollBar3->isVisible());
    QVERIFY(!form.ScrollBar3->isEnabled());
    // The bar and StorageData still hold 200, even though Label18 below no longer shows it.
    QCOMPARE(form.ScrollBar3->value(), 200);
    QCOMPARE(StorageData, 200);
    QVERIFY(!form.Label9->isVisible());
    QCOMPARE(StorageWriteMode, 0);
    QCOMPARE(AddressHigh, 1);
    QCOMPARE(AddressLow, 44);
    QCOMPARE(form.Label6->text(), QString("$01"));
    QCOMPARE(form.Label5->text(), QString("$2C"));
    QCOMPARE(form.Label18->text(), QString("$"));
    QVERIFY(form.Label18->isVisible());

    // Entering from the turbine panel, where "Lire" was cleared by "Moteur Off", gives the same.
    Choose(form, "Commandedelaturbine1");
    // Confirms the starting point: without a cleared RadioButton7, the check after the next entry
    // would prove nothing.
    QVERIFY(!form.RadioButton7->isChecked());
    Choose(form, "Stockageetsauvegardedesdonnes1");
    QVERIFY(form.RadioButton7->isChecked());
    QCOMPARE(form.Label6->text(), QString("$01"));
    QCOMPARE(form.Label5->text(), QString("$2C"));
}

// Modules 7 and 9 both show their byte in Label5. The two bars get different values, 200 ($C8) and
// 171 ($AB), so a label left over from the first entry cannot pass for the second.
void TestSelection::moduleSevenShowsTheScrollBarByte() {
    Bench bench;
    TForm1 &form = *bench.form;
    ShowActive(form);
    // Moved while hidden, which only the program can do: entry reads the positions.
    form.ScrollBar4->setValue(200);
    form.ScrollBar5->setValue(171);
    Choose(form, "Liaisoninfrarouge1");
    QCOMPARE(InfraRedByte, 200);
    QCOMPARE(form.Label5->text(), QString("$C8"));
    QVERIFY(form.Label5->isVisible());
    Choose(form, "Alimentation1");
    QCOMPARE(SupplySetting, 171);
    QCOMPARE(form.Label5->text(), QString("$AB"));
}

// `kept` applies to Label2 and Label17 together. Module 3 has no row because it is current at the
// start and choosing it would change nothing.
void TestSelection::traceCodeAndStatusLineKeptOrHidden_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("kept");
    QTest::newRow("4 hides") << "Mesuredelapression1" << false;
    QTest::newRow("5 keeps") << "Horlogetempsrel1" << true;
    QTest::newRow("6 keeps") << "Stockageetsauvegardedesdonnes1" << true;
    QTest::newRow("7 keeps") << "Liaisoninfrarouge1" << true;
    QTest::newRow("9 keeps") << "Alimentation1" << true;
    QTest::newRow("10 keeps") << "Liaisoninfrarouge2" << true;
}

void TestSelection::traceCodeAndStatusLineKeptOrHidden() {
    QFETCH(QString, item);
    QFETCH(bool, kept);
    Bench bench;
    TForm1 &form = *bench.form;
    ShowActive(form);
    bench.Connect();
    form.Button11->click();
    // Waits up to a second for the two characters of the command, so that the labels are checked
    // only after the board has it.
    QVERIFY(bench.board.waitReceived(2, 1000));
    QCOMPARE(bench.board.received(), std::string("09"));
    QCOMPARE(form.Label17->text(), QString("Transmission effectuée."));
    QVERIFY(form.Label2->isVisible() && form.Label3->isVisible());

    Choose(form, item);
    // Visibility depends on the module, but the texts checked below must be unchanged even where
    // the labels are hidden. Label3 is hidden for every item, whatever `kept` says.
    QCOMPARE(form.Label2->isVisible(), kept);
    QCOMPARE(form.Label17->isVisible(), kept);
    QCOMPARE(form.Label2->text(), QString("$09"));
    QCOMPARE(form.Label17->text(), QString("Transmission effectuée."));
    QVERIFY(!form.Label3->isVisible());
    QVERIFY(bench.watcher.boxes.isEmpty());
    bench.EndLockout();
}

// Module 10 writes no title of its own. Entering it from two different modules, 3 and then 5,
// shows that the text is the previous module's and not a fixed one.
void TestSelection::receptionKeepsTheStatusBarText() {
    Bench bench;
    TForm1 &form = *bench.form;
    ShowActive(form);
    Choose(form, "Liaisoninfrarouge2");
    QCOMPARE(form.StatusBar1->currentMessage(), QString("Commande de la turbine (Module 3)"));
    Choose(form, "Horlogetempsrel1");
    Choose(form, "Liaisoninfrarouge2");
    QCOMPARE(form.StatusBar1->currentMessage(), QString("Horloge temps réel (Module 5)"));
}

// Puts the link, the lockout, the slave texts and the scroll bars into a recognisable state, then
// checks after each selection that none of them has moved.
void TestSelection::selectionLeavesLinkLockoutSlavesAndScrollBars() {
    Bench bench;
    TForm1 &form = *bench.form;
    ShowActive(form);
    bench.Connect();
    form.Button11->click(); // the lockout begins
    QVERIFY(bench.board.waitReceived(2, 1000));
    QCOMPARE(bench.board.received(), std::string("09"));
    QCOMPARE(BoardReady, 0);
    QVERIFY(form.Timer1->Enabled());
    // Gives one slave label a text set by the test, so that a selection which rewrote the labels
    // would show up.
    form.Label21->setText("l'esclave 1 : 01");
    // A third of each bar's own range takes the bars off their minimum, so a selection that reset
    // them to 0 would be noticed.
    for (QScrollBar *bar :
         {form.ScrollBar1, form.ScrollBar2, form.ScrollBar3, form.ScrollBar4, form.ScrollBar5})
        bar->setValue(bar->maximum() / 3);
    // The snapshots are taken after the last change made by the test and before the first
    // selection; any later and they could already contain the effect being looked for.
    const QList<int> positions = ScrollPositions(form);
    const QStringList slaves = SlaveTexts(form);
    const QString link = form.Label10->text();

    // The first choice of round 0 is a no-op because the turbine is already current. The second
    // round enters it from module 10, so every module's entry code gets run.
    for (int round = 0; round < 2; ++round) {
        for (const QString &item : Items) {
            Choose(form, item);
            QCOMPARE(ScrollPositions(form), positions);
            QCOMPARE(SlaveTexts(form), slaves);
            QCOMPARE(form.Label10->text(), link);
            QVERIFY(form.ComPort1->Connected());
            QVERIFY(form.ComLed1->Lit());
            QCOMPARE(BoardReady, 0);
            QVERIFY(form.Timer1->Enabled());
            QVERIFY(form.Button9->isVisible() && form.Button9->isEnabled());
        }
    }
    // The board already has the two characters of "09". No third one within 100 ms means that the
    // selections sent nothing.
    QVERIFY(!bench.board.waitReceived(3, 100));
    QVERIFY(bench.watcher.boxes.isEmpty());
    bench.EndLockout();
}

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestSelection)
#include "tst_selection.moc"
