// The main window, the serial link and the echo test against the simulated board.

#include "Bench.h"
#include "ErrorBox.h"
#include "FormProbe.h"
#include "Probes.h"
#include "TComLed.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>

namespace {

using namespace Texts;

// A failed QCOMPARE returns from this helper alone: the test is marked as failed, but the caller
// goes on with its next line. The program's own boxes have their own title and no icon, unlike the
// error boxes checked below.
void ExpectProgramBox(const SeenBox &box, const QString &title, const QString &text) {
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QStringList{"OK"});
}

// Text is compared whole, so callers must pass it as ErrorBoxText leaves it: a message ending in
// ")" gets no added period.
void ExpectErrorBox(const SeenBox &box, const QString &text) {
    QCOMPARE(box.title, QCoreApplication::applicationName());
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QStringList{"OK"});
}

// The order is that of an exchange: the code written, its echo, then the slots for the bytes that
// follow. The labels belong to the form, so the list must not outlive the Bench.
QList<QLabel *> TraceSlots(const TForm1 &f) {
    return {f.Label2, f.Label3, f.Label4, f.Label14, f.Label15, f.Label7, f.Label16, f.Label27};
}

} // namespace

// Qt Test runs the private slots in the order declared and feeds each X from the table that X_data
// builds. Tests that need the window build their own Bench, but BoardReady, LastReply,
// TransmissionError and the like are not members of the form, so a test that depends on one checks
// or sets it after building its Bench.
class TestSpine : public QObject {
    Q_OBJECT

private slots:
    void startsInTheDesignedState();
    void captionsFitTheirControls();
    void menuHasItsAccessKeysAndShortcuts();
    void errorBoxTextEndsWithAPeriod_data();
    void errorBoxTextEndsWithAPeriod();
    void activateAndStop();
    void echoTestSucceedsThenLocksOut();
    void echoFailures_data();
    void echoFailures();
    void portClosedIsReportedWithoutBox();
    void tempsEndsTheLockout();
    void staleCharactersFailUntilFlushed();
    void flushWithPortClosedStillEndsLockout();
    void openErrorsLeaveTheLinkAsItWas_data();
    void openErrorsLeaveTheLinkAsItWas();
    void settingsDialogAppliesOrDiscards();
    void quittingReleasesThePort_data();
    void quittingReleasesThePort();
};

// Nothing is clicked and Connect is not called, so these are the values the form has on
// construction. isHidden() tells whether the widget itself was hidden, whereas isVisible() would
// also depend on the window being on screen.
void TestSpine::startsInTheDesignedState() {
    Bench bench;
    const TForm1 &f = *bench.form;
    QCOMPARE(f.windowTitle(), QString("Velanor Contrôle de la carte gestion (module 2)"));
    QCOMPARE(f.StatusBar1->currentMessage(), QString("Commande de la turbine (Module 3)"));
    QVERIFY(f.RadioButton1->isChecked() && !f.RadioButton1->isHidden());
    QVERIFY(!f.RadioButton2->isHidden() && !f.Button1->isHidden());
    // The bar is present but disabled as long as RadioButton1 is the choice, which
    // MotorOffSelected must match further down.
    QVERIFY(!f.ScrollBar1->isHidden() && !f.ScrollBar1->isEnabled());
    for (QLabel *label : TraceSlots(f) + QList<QLabel *>{f.Label5, f.Label6, f.Label18})
        QVERIFY2(label->isHidden(), qPrintable(label->objectName()));
    QVERIFY(!f.Label1->isHidden());
    // The status line starts empty rather than hidden; a refused press is what hides it, as the
    // echo test shows.
    QVERIFY(f.Label17->text().isEmpty() && !f.Label17->isHidden());
    // The capital belongs to the starting text alone: the soak test expects "l'esclave 1 : " in
    // lower case once command 08 has filled the line.
    QCOMPARE(f.Label21->text(), QString("L'esclave 1 : "));
    QCOMPARE(f.Button7->text(), QString("Activer"));
    for (const TComLed *led : {f.ComLed1, f.ComLed2, f.ComLed3})
        QVERIFY(!led->Lit());
    QVERIFY(!f.ComPort1->Connected());
    // The port name is already set although the port is closed, so Connect needs no further
    // set-up.
    QCOMPARE(f.ComPort1->Port(), bench.BoardPath());
    QCOMPARE(BoardReady, 1);
    QCOMPARE(CurrentModule, 3);
    QCOMPARE(MotorOffSelected, 1);
    QVERIFY(!f.Timer1->Enabled());
    // This interval is the length of the lockout in milliseconds; the time limits in the echo
    // tests depend on it.
    QCOMPARE(f.Timer1->Interval(), 1000);
    QCOMPARE(f.centralWidget()->size(), QSize(491, 329));
    QCOMPARE(f.Button9->geometry(), QRect(8, 200, 177, 25));
    QVERIFY(bench.board.received().empty());
}

// Widths are measured in each control's own font, so the result depends on the fonts of the
// machine. Hidden labels are included, but just with their starting texts, not those set later by
// an exchange.
void TestSpine::captionsFitTheirControls() {
    Bench bench;
    for (const QLabel *label : bench.form->findChildren<QLabel *>()) {
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2(needed <= label->width(), qPrintable(label->objectName()));
    }
    for (const QAbstractButton *button : bench.form->findChildren<QAbstractButton *>()) {
        // A radio button needs room for its indicator as well as its text: a caption 100 pixels
        // wide needs 120 there, but 108 on a push button.
        const int margin = qobject_cast<const QRadioButton *>(button) ? 20 : 8;
        const int needed = button->fontMetrics().horizontalAdvance(button->text()) + margin;
        QVERIFY2(needed <= button->width(), qPrintable(button->objectName()));
    }
}

void TestSpine::menuHasItsAccessKeysAndShortcuts() {
    Bench bench;
    const TForm1 &f = *bench.form;
    QStringList menus;
    for (const QAction *action : f.MainMenu1->actions())
        menus << action->text();
    // The list is compared in order, and the "&" marks are part of the text, so a moved menu or a
    // changed access key fails here.
    QCOMPARE(menus, (QStringList{"&Fichier", "&Modules", "&Série", "&Aide"}));
    QCOMPARE(f.Sauvegarderconfiguration1->shortcut(), QKeySequence("Ctrl+S"));
    QCOMPARE(f.Charger1->shortcut(), QKeySequence("Ctrl+C"));
    QCOMPARE(f.Quitter1->text(), QString("&Quitter"));
    QCOMPARE(f.Quitter1->shortcut(), QKeySequence("Ctrl+Q"));
    // A separator is an action too, so adding one changes this count just as a new command would.
    QCOMPARE(f.Modules1->actions().size(), 7);
    QCOMPARE(f.Liaisoninfrarouge2->text(), QString("&Réception d'un octet de l' infra-rouge"));
    QCOMPARE(f.Aide2->shortcut(), QKeySequence(Qt::Key_F1));
    QCOMPARE(f.Apropos1->shortcut(), QKeySequence(Qt::Key_F2));
}

// A closing parenthesis or a period leaves the message as it is, while a letter or a digit gets a
// period added.
void TestSpine::errorBoxTextEndsWithAPeriod_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Failed to store settings"
                            << "Failed to store settings.";
    QTest::newRow("parenthesis") << "Unable (win error code: 2)"
                                 << "Unable (win error code: 2)";
    QTest::newRow("period") << "Done."
                            << "Done.";
    QTest::newRow("digit") << "code 5"
                           << "code 5.";
}

void TestSpine::errorBoxTextEndsWithAPeriod() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
}

void TestSpine::activateAndStop() {
    Bench bench;
    TForm1 &f = *bench.form;
    bench.Connect();
    QVERIFY(f.ComLed1->Lit());
    QCOMPARE(f.Label10->text(), "Liaison série : " + bench.BoardPath());
    QCOMPARE(f.Button7->text(), QString("Stop"));
    // The same button closes the port once it is open, and its caption names the next action:
    // "Stop" while open, "Activer" while closed.
    f.Button7->click();
    QVERIFY(!f.ComLed1->Lit());
    QCOMPARE(f.Label10->text(), QString("Port libéré"));
    QCOMPARE(f.Button7->text(), QString("Activer"));
    QVERIFY(bench.watcher.boxes.isEmpty());
}

void TestSpine::echoTestSucceedsThenLocksOut() {
    Bench bench;
    TForm1 &f = *bench.form;
    bench.Connect();
    f.Button11->click();
    // No wait is needed: the click returns after the echo has been read, so the board must already
    // have received both characters.
    QCOMPARE(QByteArray::fromStdString(bench.board.received()), QByteArray("09"));
    QCOMPARE(f.Label2->text(), QString("$09"));
    QCOMPARE(f.Label3->text(), QString("$09"));
    QVERIFY(!f.Label2->isHidden() && !f.Label3->isHidden() && f.Label4->isHidden());
    QCOMPARE(f.Label17->text(), QString("Transmission effectuée."));
    QVERIFY(!f.Label17->isHidden() && f.Label10->isHidden());
    QVERIFY(bench.watcher.boxes.isEmpty());
    QCOMPARE(BoardReady, 0);

    // Within the second: refused as busy, nothing sent, the trace left hidden.
    f.Button11->click();
    QCOMPARE(bench.watcher.boxes.size(), 1);
    ExpectProgramBox(bench.watcher.boxes.first(), BusyTitle, BusyText);
    QVERIFY(f.Label2->isHidden() && f.Label17->isHidden());
    // The board's log is not cleared between presses, so a command sent in spite of the lockout
    // would show as "0909".
    QCOMPARE(QByteArray::fromStdString(bench.board.received()), QByteArray("09"));

    // The timer's tick ends the lockout about a second after the press.
    QTRY_COMPARE_WITH_TIMEOUT(BoardReady, 1, 1500);
    // The tick that ends the lockout also stops the timer, so it does not tick again until another
    // exchange starts it.
    QVERIFY(!f.Timer1->Enabled());
    f.Button11->click();
    QCOMPARE(f.Label17->text(), QString("Transmission effectuée."));
    QCOMPARE(bench.watcher.boxes.size(), 1);
}

// The times follow from the read time-outs of 1000 ms. With no character, the total applies: 2
// characters x 1000 + 1000 = 3000 ms. After one character, the interval time-out ends the read at
// about 1000 ms. A wrong echo of full length fails without waiting. Each upper limit allows 400 ms
// more.
void TestSpine::echoFailures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("slot2");
    QTest::addColumn<int>("minMs");
    QTest::addColumn<int>("maxMs");
    QTest::newRow("silent board") << "silent"
                                  << "$" << 3000 << 3400;
    QTest::newRow("one character") << "one"
                                   << "$0" << 1000 << 1400;
    QTest::newRow("wrong echo") << "wrong"
                                << "$08" << 0 << 400;
    QTest::newRow("lower case") << "lower"
                                << "$09" << 0 << 400;
}

void TestSpine::echoFailures() {
    QFETCH(QString, fault);
    QFETCH(QString, slot2);
    QFETCH(int, minMs);
    QFETCH(int, maxMs);
    Bench bench;
    TForm1 &f = *bench.form;
    BoardFaults faults;
    faults.silent = fault == "silent";
    faults.oneCharEcho = fault == "one";
    if (fault == "wrong")
        faults.wrongEcho = "08";
    if (fault == "lower") // the digits of "09" have no case: a lower-case board passes
        faults.lowerCase = true;
    bench.board.setFaults(faults);
    bench.Connect();
    // Mark comes directly before the press so that atMs covers the exchange and not the opening of
    // the port.
    bench.watcher.Mark();
    f.Button11->click();
    QCOMPARE(f.Label2->text(), QString("$09"));
    QCOMPARE(f.Label3->text(), slot2);
    // This row ends here because it expects success; its time limits are therefore not used.
    if (fault == "lower") {
        QCOMPARE(f.Label17->text(), QString("Transmission effectuée."));
        return;
    }
    QCOMPARE(bench.watcher.boxes.size(), 1);
    const SeenBox box = bench.watcher.boxes.first();
    ExpectProgramBox(box, FailureTitle, FailureText);
    QVERIFY2(box.atMs >= minMs && box.atMs <= maxMs, qPrintable(QString::number(box.atMs)));
    QCOMPARE(f.Label17->text(), QString("Erreur durant la transmission."));
    QVERIFY(!f.Label17->isHidden());
    QCOMPARE(TransmissionError, 1);
    // A failed exchange still starts the lockout; after a slow one the timer's tick is due at
    // once, while the failure box is still open.
    if (maxMs < 1000) {
        // The wrong echo is reported within 400 ms, well ahead of the 1000 ms tick, so the lockout
        // must still hold.
        QCOMPARE(BoardReady, 0);
        QVERIFY(f.Timer1->Enabled());
    } else {
        QCOMPARE(BoardReady, 1);
    }
}

// The second press must give the same report as the first. If a refused press started the lockout,
// it would bring up the busy box instead, and the check for no boxes would fail.
void TestSpine::portClosedIsReportedWithoutBox() {
    Bench bench;
    TForm1 &f = *bench.form;
    for (int press = 0; press < 2; ++press) {
        f.Button11->click();
        QCOMPARE(f.Label10->text(), QString("Le port COM n'est pas ouvert!!!"));
        QVERIFY(!f.Label10->isHidden());
        QCOMPARE(f.Label17->text(), QString("Erreur durant la transmission."));
        QVERIFY(f.Label2->isHidden());
        QCOMPARE(BoardReady, 1);
        QCOMPARE(TransmissionError, 1);
    }
    QVERIFY(bench.watcher.boxes.isEmpty());
}

// The second press follows at once, without waiting for the tick, so it gets through only if
// Button12 has ended the lockout. Both commands stay in the board's log, hence "0909".
void TestSpine::tempsEndsTheLockout() {
    Bench bench;
    TForm1 &f = *bench.form;
    bench.Connect();
    f.Button11->click();
    QCOMPARE(BoardReady, 0);
    f.Button12->click();
    QCOMPARE(BoardReady, 1);
    QVERIFY(!f.Timer1->Enabled());
    f.Button11->click();
    QVERIFY(bench.watcher.boxes.isEmpty());
    QCOMPARE(QByteArray::fromStdString(bench.board.received()), QByteArray("0909"));
}

void TestSpine::staleCharactersFailUntilFlushed() {
    Bench bench;
    TForm1 &f = *bench.form;
    bench.Connect();
    bench.board.inject("7F3");
    QTRY_COMPARE(f.ComPort1->InputCount(), 3);
    f.Button11->click();
    // The read takes two characters, so it gets the stale "7F" and leaves "3" in the buffer. The
    // echo "09" then arrives behind it, giving the three characters "309" awaited below before the
    // flush.
    QCOMPARE(f.Label3->text(), QString("$7F"));
    QCOMPARE(bench.watcher.boxes.size(), 1);

    // What is left, "3" and the board's echo, goes with the flush, which also ends the lockout.
    QTRY_COMPARE(f.ComPort1->InputCount(), 3);
    f.Button10->click();
    // The flush keeps what it removed in LastReply, which shows that the echo went along with the
    // stale character.
    QCOMPARE(LastReply, QByteArray("309"));
    QCOMPARE(BoardReady, 1);
    QCOMPARE(f.ComPort1->InputCount(), 0);
    f.Button11->click();
    QCOMPARE(f.Label3->text(), QString("$09"));
    QCOMPARE(f.Label17->text(), QString("Transmission effectuée."));
}

void TestSpine::flushWithPortClosedStillEndsLockout() {
    Bench bench;
    // The lockout is set by hand because a press with the port closed does not start one. "AB" is
    // a marker: finding it unchanged proves that the failed flush did not write to LastReply.
    BoardReady = 0;
    LastReply = "AB";
    bench.form->Button10->click();
    QCOMPARE(BoardReady, 1);
    QCOMPARE(LastReply, QByteArray("AB"));
    QCOMPARE(bench.watcher.boxes.size(), 1);
    ExpectErrorBox(bench.watcher.boxes.first(),
                   QString("ClearCommError function failed (win error code: %1)").arg(EBADF));
}

// The "win error code" is the system's errno: 2 for a missing file, 16 for a busy device, 25 for a
// file that is not a terminal.
void TestSpine::openErrorsLeaveTheLinkAsItWas_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing") << "missing"
                             << "Unable to open com port (win error code: 2)";
    QTest::newRow("busy") << "busy"
                          << "Unable to open com port (win error code: 16)";
    QTest::newRow("not a serial device") << "file"
                                         << "Unable to open com port (win error code: 25)";
}

void TestSpine::openErrorsLeaveTheLinkAsItWas() {
    QFETCH(QString, kind);
    QFETCH(QString, text);
    Bench bench;
    TForm1 &f = *bench.form;
    // The holder must stay open until Connect has been tried, so it is declared outside the "busy"
    // branch; closing it earlier would free the port.
    TComPort holder;
    if (kind == "missing")
        f.ComPort1->SetPort("/dev/velanor-absent");
    if (kind == "busy") {
        holder.SetPort(bench.BoardPath());
        holder.Open();
    }
    if (kind == "file")
        f.ComPort1->SetPort(QCoreApplication::applicationFilePath());
    // The marker text shows whether a failed open touches the label: it must still read "avant"
    // afterwards.
    f.Label10->setText("avant");
    bench.Connect();
    QCOMPARE(bench.watcher.boxes.size(), 1);
    ExpectErrorBox(bench.watcher.boxes.first(), text);
    QCOMPARE(f.Label10->text(), QString("avant"));
    QCOMPARE(f.Button7->text(), QString("Activer"));
    QVERIFY(!f.ComLed1->Lit());
}

void TestSpine::settingsDialogAppliesOrDiscards() {
    Bench bench;
    TForm1 &f = *bench.form;
    bench.Connect();
    // Cancel has to come first: both rounds expect the dialog to open at 19200 and "None", which
    // would no longer hold after OK had stored 9600 and even parity.
    for (const bool accept : {false, true}) {
        // The handler is set before the press because the click does not return until the dialog
        // has closed. A failed QCOMPARE inside returns from the lambda, not from the test.
        bench.watcher.onDialog = [accept](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QString("Setup"));
            const auto lists = dialog->findChildren<QComboBox *>();
            QCOMPARE(lists.size(), 6);
            QCOMPARE(lists[0]->currentIndex(), -1); // the pseudo-terminal is no system port
            QCOMPARE(lists[1]->currentText(), QString("19200"));
            QCOMPARE(lists[5]->currentText(), QString("None"));
            // Both rounds make the same changes, so the button pressed is the sole reason for a
            // different result.
            lists[1]->setCurrentText("9600");
            lists[4]->setCurrentText("Even");
            const QString button = accept ? "OK" : "Cancel";
            for (QPushButton *b : dialog->findChildren<QPushButton *>())
                if (b->text() == button)
                    b->click();
        };
        f.Button8->click();
        const TComSettings &s = f.ComPort1->Settings();
        QCOMPARE(s.BaudRate, accept ? TBaudRate::br9600 : TBaudRate::br19200);
        QCOMPARE(s.Parity, accept ? TParityBits::prEven : TParityBits::prNone);
    }
    // The name outside the system's list is kept, and the port stays open on it.
    QCOMPARE(f.ComPort1->Port(), bench.BoardPath());
    QVERIFY(f.ComLed1->Lit());
    QVERIFY(bench.watcher.boxes.isEmpty());
}

void TestSpine::quittingReleasesThePort_data() {
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("menu, by the mouse") << true;
    QTest::newRow("Ctrl+Q") << false;
}

void TestSpine::quittingReleasesThePort() {
    QFETCH(bool, byMouse);
    Bench bench;
    bench.Connect();
    // The window must be shown and active first, since a key press triggers a menu shortcut only
    // in the active window.
    FormProbe::ShowActive(*bench.form);
    if (byMouse)
        FormProbe::ChooseByMouse(*bench.form, bench.form->Quitter1);
    else
        QTest::keyClick(bench.form.get(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!bench.form->ComPort1->Connected());
    QVERIFY(!bench.form->isVisible());
    // A second port object proves the release from outside: if the form still held the device,
    // this open would fail as in the "busy" row above.
    TComPort other;
    other.SetPort(bench.BoardPath());
    other.Open();
    QVERIFY(other.Connected());
}

// QTEST_MAIN creates the application object that the widgets need before the tests run. The moc
// file is included after it because a class with Q_OBJECT is declared in this source file, not in
// a header.
QTEST_MAIN(TestSpine)
#include "tst_spine.moc"
