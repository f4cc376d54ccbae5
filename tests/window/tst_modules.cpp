// The eight board commands against the simulated board: the bytes on the wire, what the
// window shows afterwards, and every fault ending as its command says.

#include "Bench.h"
#include "FormProbe.h"
#include "Journal.h"
#include "Probes.h"
#include "TComLed.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

using namespace FormProbe;

namespace {

using namespace Texts;
// The two outcomes that Label17 can report, spelled out here and compared with what Status() reads
// from the window.
const QString Success = "Transmission effectuée.";
const QString Failure = "Erreur durant la transmission.";

// Characters the board has taken in since the last clearLog(), as text. Two hex characters make
// one byte, so a full save command such as 05FFFFFF is eight of them, and the waitReceived()
// counts are in characters too.
QString Received(const BoardSimulator &board) {
    return QString::fromStdString(board.received());
}

// The board's side of an exchange, in a few words, to compare with a row's expectation.
QString BoardFact(const BoardSimulator &board, const QString &kind) {
    // `kind` is the part before the colon of a row's boardFact: for "turbine:4660" the caller
    // passes "turbine" and compares the answer with "4660". A kind that is not listed falls
    // through to an empty string, which cannot equal a row's non-empty value, so a misspelt kind
    // fails the row.
    if (kind == "turbine")
        return board.turbineOn() ? QString::number(board.turbineSpeed()) : "off";
    if (kind == "store65535")
        return QString::number(board.storeAt(65535));
    if (kind == "ir")
        return board.lastIrSent() ? QString::number(*board.lastIrSent()) : "none";
    if (kind == "supply")
        return board.supplySetting() ? QString::number(*board.supplySetting()) : "none";
    return {};
}

// A hidden label reads as "-", so that "no report" can be told from an empty report. isHidden()
// looks at the label's own flag, and so gives the same answer whether or not the window itself is
// on screen.
QString Status(const TForm1 &form) {
    return form.Label17->isHidden() ? "-" : form.Label17->text();
}

// The order is slave 1 to slave 6. Tests take this list before a click and compare it afterwards,
// to show that a refused or failed command left all six lines alone.
QStringList SlaveTexts(const TForm1 &f) {
    QStringList texts;
    for (const QLabel *label : {f.Label21, f.Label22, f.Label23, f.Label24, f.Label25, f.Label26})
        texts << label->text();
    return texts;
}

// Read time-outs of a tenth of the real ones, for tests that wait for silence.
void ShortTimeouts(TForm1 &form) {
    // In milliseconds. A read of n characters may take n times the multiplier plus the constant:
    // for a two-character byte 2 * 100 + 100 = 300 ms, against 3000 ms with the real values. The
    // interval is the longest silence allowed after a character has come.
    TComTimeouts timeouts;
    timeouts.ReadInterval = 100;
    timeouts.ReadTotalMultiplier = 100;
    timeouts.ReadTotalConstant = 100;
    form.ComPort1->SetTimeouts(timeouts);
}

// QCOMPARE returns from the function it stands in. A mismatch here marks the test as failed but
// only leaves this helper, and the calling test goes on with its next check.
void ExpectProgramBox(const SeenBox &box, const QString &title, const QString &text) {
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QStringList{"OK"});
}

// The commands with an echo check: setup steps, button, command code.
void AddCommandColumns() {
    // Rows must stream their values in the order of the columns. The callers add their own column
    // after these three, so their extra value comes last in each row.
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("code");
}

// `setup` goes to Operate() before the click: a bare name is a menu entry or button to use, and
// "ScrollBar1=4660" gives a control a value. `code` is the two characters that the command sends
// first and expects to get back.
struct CommandRow {
    const char *name;
    QStringList setup;
    const char *button;
    const char *code;
};

// Built at the first call and kept for the rest of the run, so the returned reference stays valid
// while the data functions loop over it. The infra-red reception of Button13 is not in the list:
// it sends the single character "0" and gets its byte without an echo, so the echo tests do not
// apply to it.
const QList<CommandRow> &CheckedCommands() {
    static const QList<CommandRow> rows = {
        {"turbine off", {}, "Button1", "01"},
        {"turbine on", {"RadioButton2", "ScrollBar1=4660"}, "Button1", "00"},
        {"pressure", {"Mesuredelapression1"}, "Button2", "02"},
        {"clock", {"Horlogetempsrel1"}, "Button3", "03"},
        {"storage read", {"Stockageetsauvegardedesdonnes1", "ScrollBar2=300"}, "Button4", "04"},
        {"storage save",
         {"Stockageetsauvegardedesdonnes1", "RadioButton6", "ScrollBar3=9"},
         "Button4",
         "05"},
        {"infra-red", {"Liaisoninfrarouge1", "ScrollBar4=10"}, "Button5", "06"},
        {"supply", {"Alimentation1", "ScrollBar5=171"}, "Button6", "07"},
        {"slaves", {}, "Button9", "08"},
    };
    return rows;
}

} // namespace

// The exchange table runs on one window and board, as an operator would go from command to
// command; it has a class of its own so that no other test's boxes meet its watcher.
class TestExchanges : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void exchanges_data();
    void exchanges();

private:
    // Created in initTestCase() and shared by the rows, so each row starts from the window and
    // board that the row before it left.
    std::unique_ptr<Bench> session_;
};

// Faults and the commands' particular paths, each on a fresh window and board.
class TestModules : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the slots in this order and calls the matching _data slot first to fill the
    // table. Each test builds its own Bench, but BoardReady, TransmissionError, the stored
    // readings and TrafficJournal live outside the window and are shared by the whole process.
    void echoFailuresStopBeforeThePayload_data();
    void echoFailuresStopBeforeThePayload();
    void refusedCommandsSendNothing_data();
    void refusedCommandsSendNothing();
    void shortPayloadsAreShownAsTheyArrived_data();
    void shortPayloadsAreShownAsTheyArrived();
    void shortPayloadWithTheRealTimeouts();
    void lowerCaseDigitsAreKept_data();
    void lowerCaseDigitsAreKept();
    void readingsComeBackOnReentry();
    void receptionIgnoresTheLockout();
    void receptionWithThePortClosed();
    void journalOfTheWindow();
    void journalFailureWaitsForTheExchangeToEnd();
};

void TestExchanges::initTestCase() {
    session_ = std::make_unique<Bench>();
    // The replies that the rows of exchanges_data() count on: 14:25 for the clock, A7 at address
    // 300 and C3 for the reception. Pressure and slave states are not set, so those rows expect
    // the simulator's own 1A, 7F and 01 01 00 01 00 00.
    session_->board.setFixedClock(ClockTime{14, 25});
    session_->board.setStoreAt(300, 0xA7);
    session_->board.setIrByte(0xC3);
    session_->Connect();
    // A failure here makes Qt Test skip the whole table, which is clearer than every row failing
    // for want of a link.
    QVERIFY(session_->form->ComLed1->Lit());
}

// The test object itself lives in main() until the program ends. Without this reset its window,
// board and watcher would still be there while TestModules runs and would meet the boxes of its
// tests.
void TestExchanges::cleanupTestCase() {
    session_.reset();
}

// `sent` is the whole wire traffic from the PC. `trace` is the eight slots of the trace panel: the
// code sent, the echo, then the payload bytes, with "-" for a slot not in use. In `labels`,
// "Label5=$12" asks for a text, "Label18-" for a hidden label and "Label18+" for a shown one.
void TestExchanges::exchanges_data() {
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("trace");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("boardFact"); // "kind:value" of the board's state afterwards

    QTest::newRow("motor off") << QStringList{"Commandedelaturbine1", "RadioButton1"} << "Button1"
                               << "01"
                               << "$01 $01 - - - - - -" << QStringList{"Label5-", "Label6-"}
                               << Success << "turbine:off";
    // The speed goes out as two bytes, high byte first: 4660 is 0x1234, so "00" is followed by
    // "1234", and Label5 shows $12 and Label6 $34. 255 and 256 lie on either side of the carry
    // into the high byte, 0 checks the leading zeros, and 65535 fills both bytes.
    const struct {
        const char *name;
        int speed;
        const char *sent, *trace, *high, *low;
    } speeds[] = {
        {"motor on 4660", 4660, "001234", "$00 $00 $12 $34 - - - -", "$12", "$34"},
        {"motor on 0", 0, "000000", "$00 $00 $00 $00 - - - -", "$00", "$00"},
        {"motor on 255", 255, "0000FF", "$00 $00 $00 $FF - - - -", "$00", "$FF"},
        {"motor on 256", 256, "000100", "$00 $00 $01 $00 - - - -", "$01", "$00"},
        {"motor on 65535", 65535, "00FFFF", "$00 $00 $FF $FF - - - -", "$FF", "$FF"},
    };
    for (const auto &row : speeds)
        QTest::newRow(row.name) << QStringList{"Commandedelaturbine1", "RadioButton2",
                                               "ScrollBar1=" + QString::number(row.speed)}
                                << "Button1" << row.sent << row.trace
                                << QStringList{QString("Label5=") + row.high,
                                               QString("Label6=") + row.low}
                                << Success << "turbine:" + QString::number(row.speed);
    // The board answers with the rumble byte first and the pressure second: 1A goes to Label20 and
    // 7F to Label19.
    QTest::newRow("pressure") << QStringList{"Mesuredelapression1"} << "Button2"
                              << "02"
                              << "$02 $02 $1A $7F - - - -"
                              << QStringList{"Label20=Ronflement : 1A", "Label19=Pression : 7F",
                                             "Label18-"}
                              << Success << "";
    QTest::newRow("clock") << QStringList{"Horlogetempsrel1"} << "Button3"
                           << "03"
                           << "$03 $03 $14 $25 - - - -"
                           << QStringList{"Label19=Il est 14 : 25", "Label20-"} << Success << "";
    // Address 300 is 0x012C and travels high byte first, but the right-hand column is the other
    // way round from the motor rows: here Label6 has the high byte $01 and Label5 the low byte
    // $2C. The fifth slot of the trace is the byte read back, A7.
    QTest::newRow("storage read at 300")
        << QStringList{"Stockageetsauvegardedesdonnes1", "RadioButton7", "ScrollBar2=300"}
        << "Button4"
        << "04012C"
        << "$04 $04 $01 $2C $A7 - - -" << QStringList{"Label6=$01", "Label5=$2C", "Label18+"}
        << Success << "";
    // 0x0100 has a low byte of zero, which must still go out as two characters. Nothing was stored
    // at this address, and the board answers 00.
    QTest::newRow("storage read at 256")
        << QStringList{"Stockageetsauvegardedesdonnes1", "RadioButton7", "ScrollBar2=256"}
        << "Button4"
        << "040100"
        << "$04 $04 $01 $00 $00 - - -" << QStringList{} << Success << "";
    // The highest address with the highest value: code 05, address FFFF, data FF. The board's
    // store is read afterwards, since the three equal bytes on the wire would not show which one
    // was taken as the data.
    QTest::newRow("storage save 255 at 65535")
        << QStringList{"Stockageetsauvegardedesdonnes1", "RadioButton6", "ScrollBar2=65535",
                       "ScrollBar3=255"}
        << "Button4"
        << "05FFFFFF"
        << "$05 $05 $FF $FF $FF - - -" << QStringList{"Label18=$FF", "Label9+"} << Success
        << "store65535:255";
    QTest::newRow("infra-red 10") << QStringList{"Liaisoninfrarouge1", "ScrollBar4=10"} << "Button5"
                                  << "060A"
                                  << "$06 $06 $0A - - - - -" << QStringList{"Label5=$0A"} << Success
                                  << "ir:10";
    QTest::newRow("supply 171") << QStringList{"Alimentation1", "ScrollBar5=171"} << "Button6"
                                << "07AB"
                                << "$07 $07 $AB - - - - -" << QStringList{"Label5=$AB"} << Success
                                << "supply:171";
    QTest::newRow("supply 0") << QStringList{"Alimentation1", "ScrollBar5=0"} << "Button6"
                              << "0700"
                              << "$07 $07 $00 - - - - -" << QStringList{"Label5=$00"} << Success
                              << "supply:0";
    // The request is one character, not two, and no echo follows: the second slot is already the
    // received byte. The command reports nothing in Label17, hence the status "-".
    QTest::newRow("reception") << QStringList{"Liaisoninfrarouge2"} << "Button13"
                               << "0"
                               << "$0 $C3 - - - - - -" << QStringList{"Label10-", "Label18-"} << "-"
                               << "";
    QTest::newRow("slaves") << QStringList{} << "Button9"
                            << "08"
                            << "$08 $08 $01 $01 $00 $01 $00 $00"
                            << QStringList{"Label21=l'esclave 1 : 01",
                                           "Label22=l'esclave 2 : 01",
                                           "Label23=l'esclave 3 : 00",
                                           "Label24=l'esclave 4 : 01",
                                           "Label25=l'esclave 5 : 00",
                                           "Label26=l'esclave 6 : 00",
                                           "Label18-"}
                            << Success << "";
}

// One row is one command: prepare the panel, click, then compare the wire, the trace, the labels,
// the status line and the board's own state. click() returns only when the exchange is over, so
// the window can be read straight afterwards.
void TestExchanges::exchanges() {
    QFETCH(QStringList, setup);
    QFETCH(QString, button);
    QFETCH(QString, sent);
    QFETCH(QString, trace);
    QFETCH(QStringList, labels);
    QFETCH(QString, status);
    QFETCH(QString, boardFact);
    TForm1 &form = *session_->form;
    BoardSimulator &board = session_->board;
    session_->EndLockout(); // the previous row's lockout
    Operate(form, setup);
    // Cleared after the setup steps, so that only what the click itself sends is compared with
    // `sent`.
    board.clearLog();
    session_->watcher.Mark();

    Find<QPushButton>(form, button)->click();
    // Two waits: the expected characters must come within a second, then one more must not come
    // within 100 ms. Comparing after the first wait alone would miss a surplus character that
    // arrives a little later.
    QVERIFY(board.waitReceived(sent.size(), 1000));
    QVERIFY2(!board.waitReceived(sent.size() + 1, 100), qPrintable(Received(board)));
    QCOMPARE(Received(board), sent);
    QCOMPARE(Trace(form), trace);
    QCOMPARE(LabelState(form, labels), labels);
    QCOMPARE(Status(form), status);
    QVERIFY(session_->watcher.boxes.isEmpty());
    // "turbine:off" is split at the colon into the kind to ask for and the value expected. Rows
    // that leave nothing to check on the board have an empty string here.
    if (!boardFact.isEmpty())
        QCOMPARE(BoardFact(board, boardFact.section(':', 0, 0)), boardFact.section(':', 1));
    QCOMPARE(form.ComPort1->InputCount(), 0); // the board said nothing the program left unread
}

void TestModules::echoFailuresStopBeforeThePayload_data() {
    AddCommandColumns();
    QTest::addColumn<QString>("fault");
    // Each of the nine commands meets each of the three faults, which gives 27 rows with names
    // such as "pressure, silent".
    for (const CommandRow &row : CheckedCommands()) {
        for (const char *fault : {"wrong", "one character", "silent"})
            QTest::addRow("%s, %s", row.name, fault)
                << row.setup << row.button << row.code << fault;
    }
}

void TestModules::echoFailuresStopBeforeThePayload() {
    QFETCH(QStringList, setup);
    QFETCH(QString, button);
    QFETCH(QString, code);
    QFETCH(QString, fault);
    Bench bench;
    TForm1 &form = *bench.form;
    ShortTimeouts(form);
    bench.Connect();
    Operate(form, setup);
    BoardFaults faults;
    // A wrong echo is another command's code; the motor and storage codes get their partner.
    const QHash<QString, QString> partner = {{"00", "01"}, {"01", "00"}, {"04", "05"},
                                             {"05", "04"}, {"02", "03"}, {"03", "02"},
                                             {"06", "07"}, {"07", "06"}, {"08", "09"}};
    // Just one of the three faults is set per row. The partner code is a well-formed echo, so only
    // a real comparison with the code sent can reject it.
    if (fault == "wrong")
        faults.wrongEcho = partner.value(code).toStdString();
    faults.oneCharEcho = fault == "one character";
    faults.silent = fault == "silent";
    bench.board.setFaults(faults);

    // Earlier readings and slave states that a failed exchange must leave alone.
    PressureRumble = "11";
    PressureValue = "22";
    ClockHours = "08";
    ClockMinutes = "30";
    // Texts that the program does not write itself: its own slave lines carry a number, as in
    // "l'esclave 1 : 07". Any rewriting of these labels, even with an unchanged value, is
    // therefore noticed.
    form.Label19->setText("avant 19");
    form.Label20->setText("avant 20");
    for (QLabel *label :
         {form.Label21, form.Label22, form.Label23, form.Label24, form.Label25, form.Label26})
        label->setText("l'esclave : 07");
    const QStringList slaves = SlaveTexts(form);
    const QString label18 = form.Label18->isHidden() ? "-" : form.Label18->text();
    bench.watcher.Mark();

    Find<QPushButton>(form, button)->click();
    // The code is two characters. A third within the next 200 ms would be the start of the
    // payload: for the motor at 4660, the "1" of 1234 sent although the echo was bad.
    QVERIFY(bench.board.waitReceived(2, 1000));
    QVERIFY2(!bench.board.waitReceived(3, 200), qPrintable(Received(bench.board)));
    QCOMPARE(Received(bench.board), code);

    // The echo slot shows whatever came in: for code 02, "$03" after a wrong echo, "$" after
    // silence and "$0" after one character. The six payload slots stay unused.
    const QString echo = fault == "wrong"    ? "$" + partner.value(code)
                         : fault == "silent" ? "$"
                                             : "$" + code.left(1);
    QCOMPARE(Trace(form), "$" + code + " " + echo + " - - - - - -");
    QCOMPARE(bench.watcher.boxes.size(), 1);
    ExpectProgramBox(bench.watcher.boxes.first(), FailureTitle, FailureText);
    QCOMPARE(Status(form), Failure);
    // The failed command has still begun its lockout, so BoardReady is 0. A closed port ends
    // otherwise: refusedCommandsSendNothing() expects the same error flag but BoardReady at 1.
    QCOMPARE(TransmissionError, 1);
    QCOMPARE(BoardReady, 0);
    QCOMPARE(PressureRumble, QByteArray("11"));
    QCOMPARE(PressureValue, QByteArray("22"));
    QCOMPARE(ClockHours, QByteArray("08"));
    QCOMPARE(ClockMinutes, QByteArray("30"));
    QCOMPARE(form.Label19->text(), QString("avant 19"));
    QCOMPARE(form.Label20->text(), QString("avant 20"));
    QCOMPARE(SlaveTexts(form), slaves);
    if (button != "Button1" && button != "Button9") // these two hide Label18
        QCOMPARE(form.Label18->isHidden() ? "-" : form.Label18->text(), label18);
}

void TestModules::refusedCommandsSendNothing_data() {
    AddCommandColumns();
    QTest::addColumn<bool>("busy");
    // Two rows per command, one for each reason to refuse it. In the second the port is simply
    // never opened.
    for (const CommandRow &row : CheckedCommands()) {
        QTest::addRow("%s, busy", row.name) << row.setup << row.button << row.code << true;
        QTest::addRow("%s, port closed", row.name) << row.setup << row.button << row.code << false;
    }
}

void TestModules::refusedCommandsSendNothing() {
    QFETCH(QStringList, setup);
    QFETCH(QString, button);
    QFETCH(bool, busy);
    Bench bench;
    TForm1 &form = *bench.form;
    if (busy) {
        bench.Connect();
        // Sets the busy state by hand, without a command before it. No lockout timer is running
        // yet, so when the test finds Timer1 enabled further down, the refused click must have
        // started it.
        BoardReady = 0;
    }
    Operate(form, setup);
    const QStringList slaves = SlaveTexts(form);
    bench.watcher.Mark();

    Find<QPushButton>(form, button)->click();
    // Nothing at all may reach the board, not even the code, so a single character within 150 ms
    // is a failure.
    QVERIFY(!bench.board.waitReceived(1, 150));
    QCOMPARE(Trace(form), QString("- - - - - - - -"));
    QCOMPARE(SlaveTexts(form), slaves);
    QVERIFY(form.Timer1->Enabled()); // every one of these enables it before the busy guard
    if (busy) {
        // The two refusals report in different places. A busy board gives a message box and leaves
        // Label10 and Label17 hidden; a closed port gives no box but writes to both labels and
        // sets TransmissionError. If both paths reported alike, the operator could not tell them
        // apart.
        QCOMPARE(bench.watcher.boxes.size(), 1);
        ExpectProgramBox(bench.watcher.boxes.first(), BusyTitle, BusyText);
        QCOMPARE(Status(form), QString("-"));
        QVERIFY(form.Label10->isHidden());
        QCOMPARE(BoardReady, 0);
    } else {
        QVERIFY(bench.watcher.boxes.isEmpty());
        QCOMPARE(form.Label10->text(), QString("Le port COM n'est pas ouvert!!!"));
        QVERIFY(!form.Label10->isHidden());
        QCOMPARE(Status(form), Failure);
        QCOMPARE(TransmissionError, 1);
        QCOMPARE(BoardReady, 1);
    }
}

void TestModules::shortPayloadsAreShownAsTheyArrived_data() {
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("button");
    // Two characters make a byte, so 3 leaves the rumble byte whole and cuts the pressure to one
    // digit: "$1A $7". A slot whose byte never came shows "$", unlike "-" for a slot that the
    // command does not use. These rows still expect Success, as only the echo decides between
    // success and failure.
    QTest::addColumn<int>("keep"); // characters the board sends after the echo
    QTest::addColumn<QString>("trace");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("stored"); // rumble, pressure, hours, minutes

    QTest::newRow("pressure, nothing")
        << QStringList{"Mesuredelapression1"} << "Button2" << 0 << "$02 $02 $ $ - - - -"
        << QStringList{"Label20=Ronflement : ", "Label19=Pression : "} << Success
        << QStringList{"", "", "", ""};
    QTest::newRow("pressure, three characters")
        << QStringList{"Mesuredelapression1"} << "Button2" << 3 << "$02 $02 $1A $7 - - - -"
        << QStringList{"Label20=Ronflement : 1A", "Label19=Pression : 7"} << Success
        << QStringList{"1A", "7", "", ""};
    // Two spaces stand before the colon because the line is put together around empty hours: "Il
    // est ", nothing, " : ", nothing.
    QTest::newRow("clock, nothing")
        << QStringList{"Horlogetempsrel1"} << "Button3" << 0 << "$03 $03 $ $ - - - -"
        << QStringList{"Label19=Il est  : "} << Success << QStringList{"", "", "", ""};
    QTest::newRow("clock, hours only")
        << QStringList{"Horlogetempsrel1"} << "Button3" << 2 << "$03 $03 $14 $ - - - -"
        << QStringList{"Label19=Il est 14 : "} << Success << QStringList{"", "", "14", ""};
    QTest::newRow("storage read, one character")
        << QStringList{"Stockageetsauvegardedesdonnes1", "ScrollBar2=300"} << "Button4" << 1
        << "$04 $04 $01 $2C $A - - -" << QStringList{} << Success << QStringList{"", "", "", ""};
    // Six characters are the states of slaves 1 to 3. The other three lines are still rewritten,
    // with nothing after the colon, so no old state is left beside the new ones.
    QTest::newRow("slaves, three states")
        << QStringList{} << "Button9" << 6 << "$08 $08 $01 $01 $00 $ $ $"
        << QStringList{"Label21=l'esclave 1 : 01", "Label23=l'esclave 3 : 00",
                       "Label24=l'esclave 4 : ", "Label26=l'esclave 6 : "}
        << Success << QStringList{"", "", "", ""};
    QTest::newRow("reception, one character")
        << QStringList{"Liaisoninfrarouge2"} << "Button13" << 1 << "$0 $C - - - - - -"
        << QStringList{} << "-" << QStringList{"", "", "", ""};
}

void TestModules::shortPayloadsAreShownAsTheyArrived() {
    QFETCH(QStringList, setup);
    QFETCH(QString, button);
    QFETCH(int, keep);
    QFETCH(QString, trace);
    QFETCH(QStringList, labels);
    QFETCH(QString, status);
    QFETCH(QStringList, stored);
    Bench bench;
    TForm1 &form = *bench.form;
    bench.board.setFixedClock(ClockTime{14, 25});
    bench.board.setStoreAt(300, 0xA7);
    bench.board.setIrByte(0xC3);
    BoardFaults faults;
    // Zero is a real limit here, not "no fault": the board echoes the code and then sends nothing.
    faults.shortPayload = std::size_t(keep);
    bench.board.setFaults(faults);
    ShortTimeouts(form);
    bench.Connect();
    Operate(form, setup);

    Find<QPushButton>(form, button)->click();
    QCOMPARE(Trace(form), trace);
    QCOMPARE(LabelState(form, labels), labels);
    QCOMPARE(Status(form), status);
    QVERIFY(bench.watcher.boxes.isEmpty());
    // Rows that read neither pressure nor clock expect four empty values, even right after a row
    // that stored some. The readings must therefore be emptied with each fresh window and not
    // carried over from the row before.
    QCOMPARE((QStringList{QString::fromLatin1(PressureRumble), QString::fromLatin1(PressureValue),
                          QString::fromLatin1(ClockHours), QString::fromLatin1(ClockMinutes)}),
             stored);
}

void TestModules::shortPayloadWithTheRealTimeouts() {
    // One character of the rumble byte, then silence: that read ends 1000 ms after the
    // character, the pressure read after its full 3000 ms.
    Bench bench;
    TForm1 &form = *bench.form;
    BoardFaults faults;
    faults.shortPayload = 1;
    bench.board.setFaults(faults);
    bench.Connect();
    Operate(form, {"Mesuredelapression1"});
    QElapsedTimer clock;
    clock.start();
    form.Button2->click();
    const qint64 elapsed = clock.elapsed();
    // Both time-outs in full, and only a busy machine's wake-ups beyond: one more time-out
    // would add a whole interval.
    const TComTimeouts timeouts;
    // With the real values this is 1000 + 2 * 1000 + 1000 = 4000 ms: the silence after the one
    // rumble character, then the whole time for the two characters of the pressure.
    const int dueMs = timeouts.ReadInterval + 2 * timeouts.ReadTotalMultiplier +
                      timeouts.ReadTotalConstant;
    // Accepts 4000 up to 4499 ms. A read that gave up early falls below the range, and one further
    // time-out of 1000 ms falls above it.
    QVERIFY2(elapsed >= dueMs && elapsed < dueMs + timeouts.ReadInterval / 2,
             qPrintable(QString::number(elapsed)));
    QCOMPARE(Trace(form), QString("$02 $02 $1 $ - - - -"));
    QCOMPARE(form.Label20->text(), QString("Ronflement : 1"));
    QCOMPARE(form.Label19->text(), QString("Pression : "));
    QCOMPARE(PressureRumble, QByteArray("1"));
    QCOMPARE(PressureValue, QByteArray(""));
    QCOMPARE(Status(form), Success);
    QVERIFY(bench.watcher.boxes.isEmpty());
}

void TestModules::lowerCaseDigitsAreKept_data() {
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("trace");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("pressure") << QStringList{"Mesuredelapression1"} << "Button2"
                              << "$02 $02 $ab $cd - - - -"
                              << QStringList{"Label20=Ronflement : ab", "Label19=Pression : cd"};
    // Only the board's side turns to lower case: the address byte $2C comes from the program and
    // keeps its capital, while the byte read back is $fe.
    QTest::newRow("storage read") << QStringList{"Stockageetsauvegardedesdonnes1", "ScrollBar2=300"}
                                  << "Button4"
                                  << "$04 $04 $01 $2C $fe - - -" << QStringList{};
    QTest::newRow("slaves") << QStringList{} << "Button9"
                            << "$08 $08 $0a $01 $00 $ff $00 $00"
                            << QStringList{"Label21=l'esclave 1 : 0a", "Label24=l'esclave 4 : ff"};
    QTest::newRow("reception") << QStringList{"Liaisoninfrarouge2"} << "Button13"
                               << "$0 $c3 - - - - - -" << QStringList{};
}

void TestModules::lowerCaseDigitsAreKept() {
    QFETCH(QStringList, setup);
    QFETCH(QString, button);
    QFETCH(QString, trace);
    QFETCH(QStringList, labels);
    Bench bench;
    TForm1 &form = *bench.form;
    bench.board.setPressure(0xAB, 0xCD);
    bench.board.setStoreAt(300, 0xFE);
    bench.board.setSlaveStates({0x0A, 0x01, 0x00, 0xFF, 0x00, 0x00});
    bench.board.setIrByte(0xC3);
    BoardFaults faults;
    // The echoes pass the check all the same, because the codes used here, 02, 04 and 08, have no
    // letters that could change case.
    faults.lowerCase = true;
    bench.board.setFaults(faults);
    bench.Connect();
    Operate(form, setup);

    Find<QPushButton>(form, button)->click();
    QCOMPARE(Trace(form), trace);
    QCOMPARE(LabelState(form, labels), labels);
    QVERIFY(bench.watcher.boxes.isEmpty());
    if (button == "Button2") {
        QCOMPARE(PressureRumble, QByteArray("ab"));
        QCOMPARE(PressureValue, QByteArray("cd"));
    }
}

void TestModules::readingsComeBackOnReentry() {
    Bench bench;
    TForm1 &form = *bench.form;
    // Single digits on purpose: both hour and minute must come back with their leading zero, "09"
    // and "05".
    bench.board.setFixedClock(ClockTime{9, 5});
    bench.Connect();
    Operate(form, {"Mesuredelapression1"});
    form.Button2->click();
    // Without this the next command would be refused, as the board stays busy until the lockout
    // ends.
    bench.EndLockout();
    // The command leaves the right-hand column as the entry showed it.
    QCOMPARE(LabelState(form, {"Label5=", "Label6="}), (QStringList{"Label5=$", "Label6=$"}));
    Operate(form, {"Horlogetempsrel1"});
    form.Button3->click();
    bench.EndLockout();
    QCOMPARE(form.Label19->text(), QString("Il est 09 : 05"));

    Operate(form, {"Mesuredelapression1"});
    // Coming back to the panel shows the stored reading without a new command: rumble in Label5
    // and Label20, pressure in Label6 and Label19. The clock command in between must not have
    // overwritten it.
    const QStringList pressure = {"Label5=$1A", "Label6=$7F", "Label20=Ronflement : 1A",
                                  "Label19=Pression : 7F"};
    QCOMPARE(LabelState(form, pressure), pressure);
    Operate(form, {"Horlogetempsrel1"});
    // The clock panel brings its values back in the right-hand column only. Its sentence in
    // Label19 is blank until the command is given again, and the rumble line of the pressure panel
    // is hidden.
    const QStringList clock = {"Label5=$09", "Label6=$05", "Label19= ", "Label20-"};
    QCOMPARE(LabelState(form, clock), clock);
    QVERIFY(bench.watcher.boxes.isEmpty());
}

// Reception neither waits for the lockout of another command nor changes it. It is pressed twice
// during the lockout of the slave command, and both presses must get through.
void TestModules::receptionIgnoresTheLockout() {
    Bench bench;
    TForm1 &form = *bench.form;
    bench.Connect();
    form.Button9->click(); // starts the lockout, leaves its status line
    QCOMPARE(BoardReady, 0);
    QVERIFY(form.Timer1->Enabled());
    Operate(form, {"Liaisoninfrarouge2"});
    bench.board.clearLog();
    bench.watcher.Mark();

    for (int press = 0; press < 2; ++press) {
        form.Button13->click();
        // 5A is the simulator's own infra-red byte, since this test sets none.
        QCOMPARE(Trace(form), QString("$0 $5A - - - - - -"));
        QCOMPARE(Status(form), QString("-"));
    }
    // One "0" for each press, and nothing else on the wire.
    QCOMPARE(Received(bench.board), QString("00"));
    QVERIFY(bench.watcher.boxes.isEmpty());
    QCOMPARE(BoardReady, 0);
    QVERIFY(form.Timer1->Enabled());
    QCOMPARE(TransmissionError, 0);
    // The slave command's lockout ends with its own tick.
    QTRY_COMPARE_WITH_TIMEOUT(BoardReady, 1, 1500);
}

void TestModules::receptionWithThePortClosed() {
    Bench bench;
    TForm1 &form = *bench.form;
    Operate(form, {"Liaisoninfrarouge2"});
    form.Button13->click();
    QVERIFY(!bench.board.waitReceived(1, 150));
    QCOMPARE(Trace(form), QString("- - - - - - - -"));
    QCOMPARE(form.Label10->text(), QString("Le port COM n'est pas ouvert!!!"));
    QVERIFY(!form.Label10->isHidden());
    QCOMPARE(Status(form), Failure);
    QCOMPARE(TransmissionError, 1);
    QCOMPARE(BoardReady, 1);
    // Unlike the commands with an echo check, which start the timer even when they are refused,
    // reception leaves it alone, so BoardReady stays 1 as well.
    QVERIFY(!form.Timer1->Enabled());
    QVERIFY(bench.watcher.boxes.isEmpty());
}

// velanor --journal: every burst of the window's exchanges, the flush's included, in the board
// simulator's format.
void TestModules::journalOfTheWindow() {
    QTemporaryDir dir;
    const QString path = dir.filePath("journal.txt");
    {
        // Declared before the Bench, so it is destroyed after the window that writes to it. The
        // inner block ends both before the file is read.
        Journal journal(path, "velanor");
        TrafficJournal = &journal;
        Bench bench;
        bench.Connect();
        bench.form->Button11->click();
        bench.EndLockout();
        bench.board.inject("ZZ");
        // Both characters must be waiting before Button10 flushes the input. Otherwise the flush
        // could find none or only the first, and the journal would not have "ZZ" as one burst.
        QTRY_VERIFY(bench.form->ComPort1->InputCount() == 2);
        bench.form->Button10->click();
        // The pointer is global and does not own the journal, so it is cleared before the journal
        // it points to goes out of scope.
        TrafficJournal = nullptr;
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList bursts;
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    QVERIFY(lines.first().startsWith("# velanor, journal ouvert le "));
    for (const QString &line : lines.mid(1)) {
        QVERIFY2(QRegularExpression(R"(^\[ *\d+ ms\] )").match(line).hasMatch(), qPrintable(line));
        // The time varies from run to run, so its form is checked above and then cut off: a line
        // "[   12 ms] PC -> carte : \"09\"" leaves the text from "PC" on for the comparison.
        bursts << line.section("] ", 1);
    }
    QCOMPARE(bursts, (QStringList{R"(PC -> carte : "09")", R"(carte -> PC : "09")",
                                  R"(carte -> PC : "ZZ")"}));
}

// The disk fills up (a file size limit stands for it) while the journal of "Sauvegarder" is
// written: the exchange still goes out whole on the wire, and the error box comes once it is
// over, after its report; the journal keeps whole lines.
void TestModules::journalFailureWaitsForTheExchangeToEnd() {
    QTemporaryDir dir;
    const QString path = dir.filePath("journal.txt");
    Journal journal(path, "velanor");
    TrafficJournal = &journal;
    Bench bench;
    TForm1 &form = *bench.form;
    bench.Connect();
    Operate(form, {"Stockageetsauvegardedesdonnes1", "RadioButton6", "ScrollBar2=65535",
                   "ScrollBar3=255"});
    // Taken once the port is open and the panel set, just before the exchange, so it is the length
    // that the file must still have at the end.
    const qint64 size = QFileInfo(path).size();
    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    // Only the soft limit is lowered. The hard limit keeps its value, which lets an ordinary
    // process raise the soft one again afterwards.
    rlimit limited = saved;
    // Ten more bytes are too few for a journal line, since the direction and the code alone take
    // more. The first write of the exchange therefore runs into the limit part of the way through
    // its line.
    limited.rlim_cur = static_cast<rlim_t>(size + 10);
    // A write beyond the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with an error instead, as it does on a full disk.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
    form.Button4->click();
    // The limit holds for every file that the process writes, so it covers the click alone. No
    // check stands between setting and lifting it, because a failed one would return and leave the
    // limit in force for the tests that follow.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    TrafficJournal = nullptr;

    // Code, two address bytes and the data byte make eight characters. All of them must arrive
    // although the journal failed at the start of the exchange.
    QVERIFY(bench.board.waitReceived(8, 2000));
    QCOMPARE(QString::fromStdString(bench.board.received()), QString("05FFFFFF"));
    QCOMPARE(Status(form), Success);
    QCOMPARE(bench.watcher.boxes.size(), 1);
    QVERIFY2(bench.watcher.boxes.first().text.startsWith("Journal " + path),
             qPrintable(bench.watcher.boxes.first().text));
    // The same length as before: the part of a line that fitted below the limit must not stay in
    // the file.
    QCOMPARE(QFileInfo(path).size(), size);
}

// QTEST_MAIN runs one test class, and there are two here, so the application is set up by hand and
// shared by both.
int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestExchanges exchanges;
    TestModules modules;
    // qExec() returns the number of failed tests. The sum is zero, and the program reports
    // success, only when both classes passed.
    const int failedExchanges = QTest::qExec(&exchanges, argc, argv);
    return failedExchanges + QTest::qExec(&modules, argc, argv);
}

#include "tst_modules.moc"
