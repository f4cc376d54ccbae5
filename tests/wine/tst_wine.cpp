// The Windows program's serial exchanges, run under Wine against velanor-board: the port is
// a link in the Wine prefix's dosdevices to the board's pseudo-terminal. tests/wine/run.sh
// starts the board with the faults that each function needs and runs one function at a time.

#include "Chart.h"
#include "ChartPainter.h"
#include "ChartView.h"
#include "EComPort.h"
#include "Files.h"
#include "FormProbe.h"
#include "Globals.h"
#include "HelpWindow.h"
#include "ModalWatcher.h"
#include "QtFrench.h"
#include "SeriesWindow.h"
#include "SetupDialog.h"
#include "TComLed.h"
#include "TComPort.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

// The registry only: the printer spooler's SetPort would shadow TComPort's.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// Wine's serial driver ends a read that timed out up to a few milliseconds before its time-out.
constexpr int WineEarlyMs = 50;

const QString Success = QStringLiteral("Transmission effectuée.");

// Half a minute of pressure readings, a slot skipped.
Chart PressureChart() {
    Chart chart(Chart::Title(QStringLiteral("pression"), QStringLiteral("2026-12-16 09:00:00")),
                {QStringLiteral("ronflement"), QStringLiteral("pression")});
    for (int row = 0; row < 30; ++row)
        chart.Add(row, {row * 37 % 256, row * 5 % 256},
                  row == 9 ? Chart::Mark::Skipped : Chart::Mark::None, row);
    return chart;
}

QString Port() {
    return qEnvironmentVariable("VELANOR_WINE_PORT", QStringLiteral("COM5"));
}

void Click(QPushButton *button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// In the Setup dialog: the port's name typed over what the field shows, then a click on "OK".
void TypePortAndConfirm(QWidget *dialog, const QString &port) {
    QLineEdit *field = dialog->findChild<QComboBox *>()->lineEdit();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, port);
    for (auto *button : dialog->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("OK"))
            Click(button);
}

} // namespace

class TestWine : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void echoThroughTheSetupDialog();
    void lightsFollowTheLine();
    void pressureByteForByte();
    void silentBoardTimesOut();
    void shortReplyKeepsWhatCame();
    void wrongEchoFails();
    void flushTakesStaleCharacters();
    void vanishedBoardIsReported();
    void pulledBoardStopsTheSeriesInFrench();
    void missingPortCarriesTheWindowsError();
    void portsListedFromTheRegistry();
    void settingsKeptAtTheRootOfC();
    void seriesThroughTheMenu();
    void qtSpeaksFrench();
    void screenshots();

private:
    void Activate();
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<ModalWatcher> watcher_;
};

void TestWine::init() {
    BoardReady = 1;
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    watcher_ = std::make_unique<ModalWatcher>();
}

void TestWine::cleanup() {
    watcher_.reset();
    form_.reset();
}

void TestWine::Activate() {
    form_->ComPort1->SetPort(Port());
    Click(form_->Button7);
    QCOMPARE(form_->Label10->text(), QStringLiteral("Liaison série : ") + Port());
    QCOMPARE(form_->Button7->text(), QStringLiteral("Stop"));
}

// What a teacher does: the port chosen in "Paramètres de transmission", "Activer", "?".
void TestWine::echoThroughTheSetupDialog() {
    bool listed = false;
    watcher_->onDialog = [&](QWidget *dialog) {
        listed = dialog->findChild<QComboBox *>()->findText(Port()) >= 0;
        TypePortAndConfirm(dialog, Port());
    };
    Click(form_->Button8);
    qInfo("%s %s in the system's port list", qPrintable(Port()), listed ? "was" : "was not");
    QCOMPARE(form_->ComPort1->Port(), Port());
    Click(form_->Button7);
    QCOMPARE(form_->Button7->text(), QStringLiteral("Stop"));
    Click(form_->Button11);
    QCOMPARE(form_->Label2->text(), QStringLiteral("$09"));
    QCOMPARE(form_->Label3->text(), QStringLiteral("$09"));
    QCOMPARE(form_->Label17->text(), Success);
    QVERIFY(watcher_->boxes.isEmpty());
    Click(form_->Button7);
    QCOMPARE(form_->Label10->text(), QStringLiteral("Port libéré"));
}

// The transmit light is lit while the code goes out, and goes out after it; the receive light
// comes on while the echo waits unread, and goes dark once it is read. Wine's driver gives no
// line events on the board's pseudo-terminal: the lights follow the line's counts there.
void TestWine::lightsFollowTheLine() {
    Activate();
    TComPort &port = *form_->ComPort1;
    QVERIFY(port.Signal(TComSignal::lsConn));
    QVERIFY(!port.Signal(TComSignal::lsRx));
    bool transmitLit = false;
    const auto watching = connect(&port, &TComPort::SignalsChanged, this, [&] {
        transmitLit = transmitLit || port.Signal(TComSignal::lsTx);
    });
    port.WriteStr("09");
    disconnect(watching);
    QVERIFY(transmitLit);
    QTRY_VERIFY(!form_->ComLed3->Lit());
    QTRY_VERIFY(form_->ComLed2->Lit());
    QCOMPARE(port.InputCount(), 2);
    QByteArray echo;
    port.ReadStr(echo, 2);
    QCOMPARE(echo, QByteArray("09"));
    QVERIFY(!form_->ComLed2->Lit());
    // Lit again by the next arrival, and dark again after it is read.
    port.WriteStr("09");
    QTRY_VERIFY(form_->ComLed2->Lit());
    port.ReadStr(echo, 2);
    QVERIFY(!form_->ComLed2->Lit());
    Click(form_->Button7);
    QVERIFY(!port.Signal(TComSignal::lsConn));
}

// The board runs with --pressure=1A,7F.
void TestWine::pressureByteForByte() {
    Activate();
    form_->Mesuredelapression1->trigger();
    Click(form_->Button2);
    QCOMPARE(FormProbe::Trace(*form_), QStringLiteral("$02 $02 $1A $7F - - - -"));
    QCOMPARE(PressureRumble, QByteArray("1A"));
    QCOMPARE(PressureValue, QByteArray("7F"));
    QCOMPARE(form_->Label17->text(), Success);
}

// The board runs with --silent: a read of two characters gives up after its total time-out,
// which the time reported gives the README.
void TestWine::silentBoardTimesOut() {
    Activate();
    QByteArray text = "x";
    form_->ComPort1->WriteStr("09");
    QElapsedTimer clock;
    clock.start();
    form_->ComPort1->ReadStr(text, 2);
    const qint64 ms = clock.elapsed();
    qInfo("silent board: the read of 2 characters came back empty after %lld ms", ms);
    QCOMPARE(text, QByteArray());
    // Wine's early end (EarlyMs) and a busy machine's wake-up (well under half an interval,
    // where a time-out counted twice would add a whole one) around the total time-out.
    const TComTimeouts timeouts;
    const int dueMs = 2 * timeouts.ReadTotalMultiplier + timeouts.ReadTotalConstant;
    QVERIFY2(ms >= dueMs - WineEarlyMs && ms < dueMs + timeouts.ReadInterval / 2,
             qPrintable(QString::number(ms)));
}

// The board runs with --short=1: one character of the reply, then silence. The read gives that
// character back once the interval between characters has run out.
void TestWine::shortReplyKeepsWhatCame() {
    Activate();
    QByteArray echo;
    form_->ComPort1->WriteStr("02");
    form_->ComPort1->ReadStr(echo, 2);
    QCOMPARE(echo, QByteArray("02"));
    QByteArray text;
    QElapsedTimer clock;
    clock.start();
    form_->ComPort1->ReadStr(text, 2);
    const qint64 ms = clock.elapsed();
    qInfo("short reply: the read of 2 characters gave %s after %lld ms", text.constData(), ms);
    QCOMPARE(text, QByteArray("1"));
    const int dueMs = TComTimeouts{}.ReadInterval;
    QVERIFY2(ms >= dueMs - WineEarlyMs && ms < dueMs + dueMs / 2, qPrintable(QString::number(ms)));
}

// The board runs with --wrong-echo=5A.
void TestWine::wrongEchoFails() {
    Activate();
    Click(form_->Button11);
    QCOMPARE(form_->Label3->text(), QStringLiteral("$5A"));
    QCOMPARE(TransmissionError, 1);
    QCOMPARE(watcher_->boxes.size(), 1);
    QVERIFY(form_->Label17->text() != Success);
}

// The board runs with --extra=ABCDE: five characters follow the echo.
void TestWine::flushTakesStaleCharacters() {
    Activate();
    Click(form_->Button11);
    QCOMPARE(form_->Label17->text(), Success);
    QTRY_COMPARE(form_->ComPort1->InputCount(), 5);
    Click(form_->Button10);
    QCOMPARE(LastReply, QByteArray("ABCDE"));
    QCOMPARE(form_->ComPort1->InputCount(), 0);
    Click(form_->Button10);
    QCOMPARE(LastReply, QByteArray());
}

// run.sh stops the board once the file that VELANOR_WINE_VANISH names exists.
void TestWine::vanishedBoardIsReported() {
    Activate();
    Click(form_->Button11);
    QCOMPARE(form_->Label17->text(), Success);
    int changes = 0;
    connect(form_->ComPort1, &TComPort::SignalsChanged, this, [&] { ++changes; });
    QFile signal(qEnvironmentVariable("VELANOR_WINE_VANISH"));
    QVERIFY(signal.open(QIODevice::WriteOnly));
    signal.close();
    QTest::qWait(1500);
    QString message;
    try {
        QByteArray text;
        form_->ComPort1->WriteStr("09");
        form_->ComPort1->ReadStr(text, 2);
    } catch (const EComPort &error) {
        message = error.Message();
    }
    qInfo("vanished board: %s (%d light changes)", qPrintable(message), changes);
    QVERIFY2(message.startsWith(QStringLiteral("WriteFile function failed (win error code: ")) ||
                 message.startsWith(QStringLiteral("ReadFile function failed (win error code: ")),
             qPrintable(message));
    // Reported once: the event thread does not spin on the lost device.
    QTest::qWait(500);
    QVERIFY2(changes < 10, qPrintable(QString::number(changes)));
    Click(form_->Button7);
    QCOMPARE(form_->Button7->text(), QStringLiteral("Activer"));
}

// run.sh pulls the board once the file that VELANOR_WINE_VANISH names exists, and runs this
// function on a French PC. The series that was running stops with a box in French that names
// the port, the system's reason in French.
void TestWine::pulledBoardStopsTheSeriesInFrench() {
    Activate();
    form_->Seriedemesures1->trigger();
    auto *window = form_->findChild<SeriesWindow *>(QStringLiteral("SeriesWindow"));
    QVERIFY(window);
    window->Interval->setValue(1);
    window->Limited->setChecked(true);
    window->Duration->setTime(QTime(0, 1, 0));
    window->CsvPath->clear();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    watcher_->Mark();
    QTimer::singleShot(2500, this, [] {
        QFile signal(qEnvironmentVariable("VELANOR_WINE_VANISH"));
        QVERIFY(signal.open(QIODevice::WriteOnly));
    });
    Click(window->StartButton);
    QTRY_VERIFY_WITH_TIMEOUT(!watcher_->boxes.isEmpty() && !window->Running(), 20000);
    const QString told = watcher_->boxes.first().text;
    qInfo("pulled board in a series: %s", qPrintable(told));
    const QRegularExpression french(
        QStringLiteral("^Série arrêtée après [1-9][0-9]* ligne\\(s\\) : %1 : le port ne répond "
                       "plus \\([a-zçéè ]+\\) : (.+)$")
            .arg(Port()));
    const QRegularExpressionMatch match = french.match(told);
    QVERIFY2(match.hasMatch(), qPrintable(told));
    // Wine's own French for ERROR_NOT_READY, which its driver gives once the other end of the
    // pseudo-terminal has gone; the box adds the final full stop.
    QCOMPARE(match.captured(1), QStringLiteral("Pas prêt."));
    QCOMPARE(window->Status->text(), told);
}

void TestWine::missingPortCarriesTheWindowsError() {
    form_->ComPort1->SetPort(QStringLiteral("COM99"));
    Click(form_->Button7);
    QCOMPARE(watcher_->boxes.size(), 1);
    QCOMPARE(watcher_->boxes.first().text,
             QStringLiteral("Unable to open com port (win error code: 2)"));
    QCOMPARE(form_->Button7->text(), QStringLiteral("Activer"));
}

// The Setup dialog lists the system's serial-port map, COM2 before COM10, each name once
// (Wine's own map already holds COM1).
void TestWine::portsListedFromTheRegistry() {
    HKEY key = nullptr;
    QCOMPARE(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr,
                             REG_OPTION_VOLATILE, KEY_SET_VALUE, nullptr, &key, nullptr),
             ERROR_SUCCESS);
    for (const wchar_t *name : {L"COM10", L"COM2", L"COM12", L"COM1"}) {
        const std::wstring device = std::wstring(L"\\Device\\Velanor") + name;
        RegSetValueExW(key, device.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(name),
                       static_cast<DWORD>((wcslen(name) + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(key);
    QStringList listed;
    watcher_->onDialog = [&](QWidget *dialog) {
        auto *ports = dialog->findChild<QComboBox *>();
        for (int i = 0; i < ports->count(); ++i)
            listed << ports->itemText(i);
        TypePortAndConfirm(dialog, QStringLiteral("\\\\.\\COM12"));
    };
    Click(form_->Button8);
    qInfo("listed: %s", qPrintable(listed.join(QLatin1Char(' '))));
    QStringList ours;
    for (const QString &name : listed)
        if (QStringList{"COM1", "COM2", "COM10", "COM12"}.contains(name))
            ours << name;
    QCOMPARE(ours, QStringList({"COM1", "COM2", "COM10", "COM12"}));
    QCOMPARE(form_->ComPort1->Port(), QStringLiteral("\\\\.\\COM12"));
    QVERIFY(watcher_->boxes.isEmpty());
}

// run.sh leaves in c:\velanor.ini the file of an earlier program, naming COM5; "Sauvegarder"
// (Ctrl+S) and "Charger" (Ctrl+C) keep the settings there. Run once with the rights of the
// setup program, once as a user who may change that file but add none beside it.
void TestWine::settingsKeptAtTheRootOfC() {
    const QString file = QStringLiteral("c:/velanor.ini");
    QVERIFY(Contents(file).contains("Port=COM5\r\n"));
    form_->ComPort1->SetPort(QStringLiteral("COM1"));
    QTest::keyClick(form_.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(form_->ComPort1->Port(), QStringLiteral("COM5"));

    form_->ComPort1->SetPort(QStringLiteral("COM7"));
    QTest::keyClick(form_.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY2(watcher_->boxes.isEmpty(), qPrintable(watcher_->boxes.value(0).text));
    QVERIFY(Contents(file).contains("Port=COM7\r\n"));
    const QStringList left =
        QDir(QStringLiteral("c:/")).entryList({QStringLiteral("velanor.ini*")}, QDir::Files);
    QCOMPARE(left, QStringList{QStringLiteral("velanor.ini")});

    form_->ComPort1->SetPort(QStringLiteral("COM5"));
    QTest::keyClick(form_.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(Contents(file).contains("Port=COM5\r\n"));
    QVERIFY(watcher_->boxes.isEmpty());
}

// A series of three pressures from the "Série" menu, on the COM port, into a CSV file in the
// spreadsheet's form. The board runs with --pressure=1A,7F.
void TestWine::seriesThroughTheMenu() {
    Activate();
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("série.csv"));
    form_->Seriedemesures1->trigger();
    auto *window = form_->findChild<SeriesWindow *>(QStringLiteral("SeriesWindow"));
    QVERIFY(window);
    window->Interval->setValue(1);
    window->Limited->setChecked(true);
    window->Duration->setTime(QTime(0, 0, 3));
    window->CsvPath->setText(QDir::toNativeSeparators(csv));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // On the screen whole, its frame too.
    QVERIFY(window->screen()->availableGeometry().contains(window->frameGeometry()));
    // The series starts from the event loop once the click is handled, and its status line
    // tells when it is over.
    Click(window->StartButton);
    const auto over = [window] {
        const QString status = window->Status->text();
        return !window->Running() && status.startsWith(QStringLiteral("Série ")) &&
               !status.startsWith(QStringLiteral("Série en cours"));
    };
    QTRY_VERIFY_WITH_TIMEOUT(over(), 20000);
    QVERIFY2(window->Counts->text() == QStringLiteral("3 ligne(s) : 3 ok."),
             qPrintable(window->Counts->text() + QStringLiteral(" / ") + window->Status->text()));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QVERIFY(lines.first().startsWith("\xEF\xBB\xBF"
                                     "cr\xC3\xA9neau;"));
    QCOMPARE(lines.size(), 5); // the header, three rows, nothing after the last line's end
    QVERIFY2(lines.at(1).contains(";pression;ok;26;127;02;02 1A 7F;0;"), lines.at(1).constData());
}

// Qt's own texts in French from the copy built into the program: a message box's standard
// buttons as Qt's French translation on the build machine (VELANOR_WINE_QT_TRANSLATIONS) names
// them.
void TestWine::qtSpeaksFrench() {
    QTranslator french;
    QVERIFY(french.load(QStringLiteral("qtbase_fr"),
                        qEnvironmentVariable("VELANOR_WINE_QT_TRANSLATIONS")));
    QVERIFY(InstallQtFrench(*qApp));
    QMessageBox box(QMessageBox::Question, QStringLiteral("Velanor"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::Cancel);
    for (const auto &[button, english] :
         {std::pair{QMessageBox::Yes, "&Yes"}, std::pair{QMessageBox::Cancel, "Cancel"}}) {
        const QString expected = french.translate("QPlatformTheme", english);
        QVERIFY2(!expected.isEmpty() && expected != QLatin1String(english), english);
        QCOMPARE(box.button(button)->text(), expected);
    }
}

// Pictures of the windows as Wine draws them with the fonts of a Windows PC, into the folder
// that VELANOR_WINE_SHOTS names, for a person to look at.
void TestWine::screenshots() {
    const QString folder = qEnvironmentVariable("VELANOR_WINE_SHOTS");
    if (folder.isEmpty())
        QSKIP("VELANOR_WINE_SHOTS names no folder");
    const auto shoot = [&](QWidget &window, const QString &name) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    };
    shoot(*form_, QStringLiteral("main"));
    TForm2 about(form_.get());
    shoot(about, QStringLiteral("about"));
    SetupDialog dialog(form_->ComPort1->Settings(), form_.get());
    shoot(dialog, QStringLiteral("setup"));
    SeriesWindow series(*form_);
    shoot(series, QStringLiteral("series"));
    HelpWindow help(form_.get());
    help.Open(qEnvironmentVariable("VELANOR_WINE_HELP"), HelpWindow::Contents);
    shoot(help, QStringLiteral("help"));
    // A chart on screen at two thirds of its size, beside its PNG file.
    ChartView chart;
    chart.resize(640, 360);
    chart.Show(PressureChart());
    shoot(chart, QStringLiteral("chart"));
    ChartPainter::SavePng(PressureChart().Picture(), folder + QStringLiteral("/chart-file.png"));
}

QTEST_MAIN(TestWine)
#include "tst_wine.moc"
