// "Série de mesures" as an operator uses it, against the simulated board over a real
// pseudo-terminal: opened through the menu, a short series against the rows velanor-cli writes,
// the window's own buttons during a series, and the ends of a series (stop, close, a board
// pulled out, a fault on the line).

#include "Bench.h"
#include "ChartView.h"
#include "ExchangeText.h"
#include "FileDoor.h"
#include "Files.h"
#include "FormProbe.h"
#include "HelpTopics.h"
#include "SeriesWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

using namespace FormProbe;
using ExchangeText::Result;

namespace {

SeriesWindow *OpenedWindow(TForm1 &form) {
    return form.findChild<SeriesWindow *>(QStringLiteral("SeriesWindow"));
}

// The window of a connected bench, set for `command` every `interval` seconds for `seconds`.
SeriesWindow &Prepared(Bench &bench, const QString &command, int interval, int seconds,
                       const QString &csv) {
    bench.Connect();
    bench.form->Seriedemesures1->trigger();
    SeriesWindow &window = *OpenedWindow(*bench.form);
    window.Reading->setCurrentIndex(window.Reading->findData(command));
    window.Interval->setValue(interval);
    window.Limited->setChecked(true);
    window.Duration->setTime(QTime(0, 0).addSecs(seconds));
    window.CsvPath->setText(csv);
    return window;
}

// Starts the series with a click and returns once it has ended; `during` runs at each of
// their moments (milliseconds after the click), inside the series' waits.
void RunSeries(SeriesWindow &window, const QList<QPair<int, std::function<void()>>> &during,
               int timeoutMs = 20000) {
    for (const auto &[atMs, action] : during)
        QTimer::singleShot(atMs, &window, action);
    // The series runs inside the test's own wait, from the click to its end, which the status
    // line tells.
    QTest::mouseClick(window.StartButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window.Running() &&
                                 window.Status->text().startsWith(QString("Série ")) &&
                                 !window.Status->text().startsWith(QString("Série en cours")),
                             timeoutMs);
}

// The file's rows as python's csv module reads them (the spreadsheet form: ";" and a
// byte-order mark), one line each, fields joined by "|"; the columns of times left out.
QStringList PythonRows(const QString &path) {
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    rows = list(csv.reader(f, delimiter=';'))
keep = [i for i, name in enumerate(rows[0]) if name not in ('temps (s)', 'heure', 'série')]
for row in rows:
    assert len(row) == len(rows[0]), row
    print('|'.join(row[i] for i in keep))
)"),
                                             path});
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        qWarning("python3: %s", python.readAllStandardError().constData());
    return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

QStringList Statuses(const QStringList &rows) {
    QStringList statuses;
    for (const QString &row : rows.mid(1))
        statuses << row.section('|', 3, 3);
    return statuses;
}

// A FIFO whose reader never reads, full: a write to it waits until someone reads. Past
// `patienceMs` it is read after all, so that a program stuck on it goes on and the test can tell
// (Rescued) instead of hanging.
class StalledFifo {
public:
    // What the window is given to answer a click, however busy the machine.
    static constexpr qint64 AnswerMs = 1000;

    StalledFifo(const QString &path, int patienceMs) {
        QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0666) == 0);
        reader_ = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        filler_ = open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader_ >= 0 && filler_ >= 0);
        const QByteArray block(4096, 'x');
        while (write(filler_, block.constData(), block.size()) > 0) {
        }
        rescuer_ = std::thread([this, patienceMs] { Rescue(patienceMs); });
    }
    ~StalledFifo() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        finished_.notify_all();
        rescuer_.join();
        close(filler_);
        close(reader_);
    }
    bool Rescued() const { return rescued_; }

private:
    void Rescue(int patienceMs) {
        std::unique_lock lock(mutex_);
        if (finished_.wait_for(lock, std::chrono::milliseconds(patienceMs),
                               [this] { return done_; }))
            return;
        rescued_ = true;
        char buffer[65536];
        while (!done_) {
            lock.unlock();
            pollfd ready{reader_, POLLIN, 0};
            if (poll(&ready, 1, 100) > 0 && read(reader_, buffer, sizeof buffer) <= 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            lock.lock();
        }
    }

    int reader_ = -1;
    int filler_ = -1;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::atomic<bool> rescued_{false};
    std::thread rescuer_;
};

// The X server's windows, one a line, with their names and classes.
QString XWindows() {
    QProcess tree;
    tree.start("xwininfo", {"-root", "-tree"});
    tree.waitForFinished(10000);
    return QString::fromUtf8(tree.readAllStandardOutput());
}

} // namespace

class TestSeriesWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void opensThroughTheMenu_data();
    void opensThroughTheMenu();
    void shortSeriesWritesTheCommandLineRows();
    void eachReadingHasItsColumns_data();
    void eachReadingHasItsColumns();
    void windowButtonRunsBetweenTwoExchanges_data();
    void windowButtonRunsBetweenTwoExchanges();
    void boxHeldOpenKeepsTheGrid_data();
    void boxHeldOpenKeepsTheGrid();
    void stopAndCloseEndWithWholeRows_data();
    void stopAndCloseEndWithWholeRows();
    void stopReachesASeriesThatRunsLate();
    void pulledBoardEndsTheSeriesWithItsRows();
    void faultShowsAsFailedRowsAtItsSlots();
    void closedPortIsToldBeforeAnything();
    void chartSavedWhileTheSeriesRuns_data();
    void chartSavedWhileTheSeriesRuns();
    void pausedDisplayKeepsRecording();
    void doubtfulRowsKeepTheirReadings();
    void typedNameDecidesTheChartsForm_data();
    void typedNameDecidesTheChartsForm();
    void statusLineReturnsAfterANote();
    void otherFormIsRefusedInTheWindowsWords();
    void fullDiskEndsTheSeriesOnce();
    void stalledFifoIsRefusedAsTheCsv();
    void stalledFifoIsRefusedAsTheJournal();
    void helpHasATopicOnTheWindow();
    void quitDuringALockoutKeepsTheLastRow_data();
    void quitDuringALockoutKeepsTheLastRow();
    // Last: the main window's end quits the application.
    void mainWindowClosedEndsTheSeries();

private:
    QTemporaryDir dir_;
};

void TestSeriesWindow::initTestCase() {
    FileDoor::RegularFilesOnly(); // as the window's main does
}

void TestSeriesWindow::opensThroughTheMenu_data() {
    QTest::addColumn<bool>("keyboard");
    QTest::newRow("mouse") << false;
    QTest::newRow("Alt+S, M") << true;
}

void TestSeriesWindow::opensThroughTheMenu() {
    QFETCH(bool, keyboard);
    Bench bench;
    TForm1 &form = *bench.form;
    ShowActive(form);
    // Just before "Aide", every other menu where it was.
    const QList<QAction *> menus = form.MainMenu1->actions();
    QCOMPARE(menus.size(), 4);
    QCOMPARE(menus.at(2), form.Serie1->menuAction());
    QCOMPARE(menus.at(3), form.Aide1->menuAction());
    QCOMPARE(form.Aide2->shortcut(), QKeySequence(Qt::Key_F1));
    if (keyboard) {
        QTest::keyClick(&form, Qt::Key_S, Qt::AltModifier);
        QVERIFY(QTest::qWaitForWindowExposed(form.Serie1));
        QTest::keyClick(form.Serie1, Qt::Key_M);
    } else {
        ChooseByMouse(form, form.Seriedemesures1);
    }
    SeriesWindow *window = OpenedWindow(form);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QString("Série de mesures"));
    // Asked again while minimized: the same window, brought back.
    window->showMinimized();
    form.Seriedemesures1->trigger();
    QCOMPARE(form.findChildren<SeriesWindow *>(), QList<SeriesWindow *>{window});
    QVERIFY(!window->isMinimized());
    QVERIFY(window->isVisible());
}

// The same board state, the same rows as velanor-cli's, times apart.
void TestSeriesWindow::shortSeriesWritesTheCommandLineRows() {
    Bench bench;
    bench.board.setPressure(0x12, 0xA7);
    const QString csv = dir_.filePath("fenetre.csv");
    SeriesWindow &window = Prepared(bench, "pression", 1, 3, csv);
    RunSeries(window, {});
    QCOMPARE(window.Status->text(), QString("Série finie : 3 ligne(s)."));
    QCOMPARE(window.Counts->text(), QString("3 ligne(s) : 3 ok."));
    QCOMPARE(window.Rows->rowCount(), 3);
    QCOMPARE(window.Rows->item(0, 0)->text(), QString("2")); // newest first
    QVERIFY(Contents(csv).startsWith("\xEF\xBB\xBF"));

    BoardSimulator other;
    other.start();
    other.setPressure(0x12, 0xA7);
    QFile config(dir_.filePath("velanor.ini"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.close();
    const QString cliCsv = dir_.filePath("cli.csv");
    QProcess cli;
    cli.start(VELANOR_CLI,
              {"--config", config.fileName(), "--port", QString::fromStdString(other.slavePath()),
               "pression", "--repeter", "3", "--intervalle", "1s", "--csv", cliCsv, "--tableur"});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);

    const QStringList rows = PythonRows(csv);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows, PythonRows(cliCsv));
    QCOMPARE(rows.at(1).section('|', 2), QString("pression|ok|18|167|02|02 12 A7|0"));
}

void TestSeriesWindow::eachReadingHasItsColumns_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("row"); // commande|statut|values
    QTest::newRow("pression") << "pression" << 0 << "pression|ok|18|167";
    QTest::newRow("heure") << "heure" << 0 << "heure|ok|14|25";
    QTest::newRow("esclaves") << "esclaves" << 0 << "esclaves|ok|01|00|01|00|01|00";
    QTest::newRow("reception") << "reception" << 0 << "reception|ok|195";
    QTest::newRow("lire 300") << "lire" << 300 << "lire 300|ok|167";
}

// One row of each reading, the board's state in its columns, under the command line's name.
void TestSeriesWindow::eachReadingHasItsColumns() {
    QFETCH(QString, command);
    QFETCH(int, address);
    QFETCH(QString, row);
    Bench bench;
    bench.board.setPressure(0x12, 0xA7);
    bench.board.setFixedClock(ClockTime{14, 25});
    bench.board.setSlaveStates({1, 0, 1, 0, 1, 0});
    bench.board.setIrByte(0xC3);
    bench.board.setStoreAt(300, 0xA7);
    const QString csv = dir_.filePath(command + ".csv");
    SeriesWindow &window = Prepared(bench, command, 1, 1, csv);
    QCOMPARE(window.Address->isEnabled(), command == "lire");
    window.Address->setValue(address);
    RunSeries(window, {});
    const QStringList rows = PythonRows(csv);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(1).section('|', 2, 2 + int(row.count('|'))), row);
}

void TestSeriesWindow::windowButtonRunsBetweenTwoExchanges_data() {
    QTest::addColumn<int>("interval");
    // After the board's reply to the series' first exchange; -1: while that exchange reads.
    QTest::addColumn<int>("clickAtMs");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("counts");
    const QString skipped = ExchangeText::Name(Result::Skipped);
    // Within the board's second after an exchange of the series: the window's busy message.
    QTest::newRow("during the lockout") << 1 << 500 << true << "0303"
                                        << "2 ok";
    // A click that comes while the series' exchange reads waits for it to end: busy too.
    QTest::newRow("while the series reads") << 2 << -1 << true << "0303"
                                            << "2 ok";
    // After it, before the next slot: the command runs, whole, between the two.
    QTest::newRow("between two slots") << 3 << 1500 << false << "030903"
                                       << "2 ok";
    // Its second still runs at the next slot: that slot is skipped, never cut short.
    QTest::newRow("its second over the next slot")
        << 2 << 1500 << false << "0309" << QString("1 ok, 1 %1").arg(skipped);
}

void TestSeriesWindow::windowButtonRunsBetweenTwoExchanges() {
    QFETCH(int, interval);
    QFETCH(int, clickAtMs);
    QFETCH(bool, busy);
    QFETCH(QString, received);
    QFETCH(QString, counts);
    Bench bench;
    SeriesWindow &window = Prepared(bench, "heure", interval, 2 * interval, QString());
    QPushButton *echo = bench.form->Button11;
    std::thread clicker;
    if (clickAtMs < 0) {
        // The board answers slowly; the click is posted, as the window system would, once it
        // has the code, while the window waits for the reply.
        BoardSimulator::Faults slow;
        slow.charDelayMs = 100;
        slow.once = true;
        bench.board.setFaults(slow);
        clicker = std::thread([&] {
            if (!bench.board.waitReceived(2, 5000))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            const QPointF at = QRectF(echo->rect()).center();
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(
                    echo, new QMouseEvent(type, at, echo->mapToGlobal(at), Qt::LeftButton,
                                          type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                           : Qt::NoButton,
                                          Qt::NoModifier));
        });
    }
    bench.board.clearLog();
    bench.watcher.Mark();
    // Timed from the series' first exchange, not from the start: a busy machine may start the
    // series late after the click on "Démarrer".
    constexpr std::size_t ClockReply = 6; // "03", the hour, the minute
    QTimer replied;
    QObject::connect(&replied, &QTimer::timeout, [&] {
        if (bench.board.sent().size() < ClockReply)
            return;
        replied.stop();
        QTimer::singleShot(clickAtMs, echo, [&] { QTest::mouseClick(echo, Qt::LeftButton); });
    });
    if (clickAtMs >= 0)
        replied.start(5);
    RunSeries(window, {});
    if (clicker.joinable())
        clicker.join();
    QStringList titles;
    for (const SeenBox &box : bench.watcher.boxes)
        titles << box.title;
    QCOMPARE(titles, busy ? QStringList{"On vient d'éviter une erreur!!!"} : QStringList{});
    // Each exchange whole, in turn: the clock's "03", the echo test's "09".
    QCOMPARE(QString::fromStdString(bench.board.received()), received);
    QCOMPARE(window.Counts->text(), QString("2 ligne(s) : %1.").arg(counts));
}

void TestSeriesWindow::boxHeldOpenKeepsTheGrid_data() {
    QTest::addColumn<QString>("box");
    // "?" in the board's second after an exchange of the series.
    QTest::newRow("busy message") << "busy";
    QTest::newRow("Setup, cancelled") << "setup";
}

// A box clicked open from the main window during a series and left open for several slots: the
// series goes on under it, every slot an exchange, each row the board's own.
void TestSeriesWindow::boxHeldOpenKeepsTheGrid() {
    QFETCH(QString, box);
    constexpr int Slots = 12, HeldMs = 6000;
    Bench bench;
    bench.board.setPressure(0x12, 0xA7);
    const QString csv = dir_.filePath(box + "-held.csv");
    SeriesWindow &window = Prepared(bench, "pression", 1, Slots, csv);
    bench.watcher.holdMs = HeldMs;
    bool setupSeen = false;
    bench.watcher.onDialog = [&](QWidget *dialog) {
        if (std::exchange(setupSeen, true))
            return;
        QTimer::singleShot(HeldMs, dialog, [dialog] {
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                if (button->text() == "Cancel")
                    QTest::mouseClick(button, Qt::LeftButton);
        });
    };
    QPushButton *opener = box == "busy" ? bench.form->Button11 : bench.form->Button8;
    bench.board.clearLog();
    bench.watcher.Mark();
    constexpr std::size_t PressureReply = 6; // "02", the rumble, the pressure
    QTimer replied;
    QObject::connect(&replied, &QTimer::timeout, [&] {
        if (bench.board.sent().size() < PressureReply)
            return;
        replied.stop();
        QTimer::singleShot(500, opener, [&] { QTest::mouseClick(opener, Qt::LeftButton); });
    });
    replied.start(5);
    RunSeries(window, {}, (Slots + 20) * 1000);
    QStringList titles;
    for (const SeenBox &seen : bench.watcher.boxes)
        titles << seen.title;
    QCOMPARE(titles,
             box == "busy" ? QStringList{"On vient d'éviter une erreur!!!"} : QStringList{});
    QCOMPARE(setupSeen, box == "setup");
    // A busy machine may wake too late for one slot; the box costs none.
    const QStringList rows = PythonRows(csv);
    QCOMPARE(rows.size(), Slots + 1);
    const QString skipped = ExchangeText::Name(Result::Skipped);
    int exchanges = 0;
    for (const QString &row : rows.mid(1)) {
        if (row.section('|', 3, 3) == skipped)
            continue;
        ++exchanges;
        QCOMPARE(row.section('|', 2), QString("pression|ok|18|167|02|02 12 A7|0"));
    }
    QVERIFY2(exchanges >= Slots - 1, qPrintable(window.Counts->text()));
    QCOMPARE(QString::fromStdString(bench.board.received()), QString("02").repeated(exchanges));
    QCOMPARE(QString::fromStdString(bench.board.sent()), QString("0212A7").repeated(exchanges));
}

void TestSeriesWindow::stopAndCloseEndWithWholeRows_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("told"); // in a box and the status; none: the status alone
    QTest::newRow("Arrêter") << "stop"
                             << "";
    QTest::newRow("series window closed") << "close"
                                          << "";
    QTest::newRow("port closed with Stop")
        << "port"
        << "Série arrêtée après %1 ligne(s) : le port COM a été fermé.";
}

void TestSeriesWindow::stopAndCloseEndWithWholeRows() {
    QFETCH(QString, how);
    QFETCH(QString, told);
    Bench bench;
    const QString csv = dir_.filePath(how + ".csv");
    SeriesWindow &window = Prepared(bench, "pression", 1, 60, csv);
    window.Limited->setChecked(how != "stop"); // until stopped
    bench.watcher.Mark();
    RunSeries(window, {{1500, [&] {
                            if (how == "stop")
                                QTest::mouseClick(window.StopButton, Qt::LeftButton);
                            else if (how == "close")
                                window.close();
                            else
                                QTest::mouseClick(bench.form->Button7, Qt::LeftButton);
                        }}});
    // Two rows, or more where a busy machine ran the action late.
    const QStringList statuses = Statuses(PythonRows(csv));
    QVERIFY2(statuses.size() >= 2 && statuses.count("ok") == statuses.size(),
             qPrintable(statuses.join(", ")));
    const QString text = told.isEmpty() ? QString() : told.arg(statuses.size());
    QStringList boxes;
    for (const SeenBox &box : bench.watcher.boxes)
        boxes << box.text;
    QCOMPARE(boxes, text.isEmpty() ? QStringList() : QStringList{text});
    QCOMPARE(window.Status->text(),
             text.isEmpty() ? QString("Série arrêtée : %1 ligne(s).").arg(statuses.size()) : text);
    QVERIFY(Contents(csv).endsWith("\r\n"));
    QVERIFY(!window.StopButton->isEnabled());
    QVERIFY(window.StartButton->isEnabled());
    QVERIFY(window.SaveChartButton->isEnabled());
}

// A silent board makes each exchange wait out its time-outs, beyond its slot and the next two:
// the series never waits for a slot, yet the window still takes the click on "Arrêter".
void TestSeriesWindow::stopReachesASeriesThatRunsLate() {
    Bench bench;
    const QString csv = dir_.filePath("late.csv");
    SeriesWindow &window = Prepared(bench, "pression", 1, 60, csv);
    BoardFaults silent;
    silent.silent = true;
    bench.board.setFaults(silent);
    RunSeries(window, {{1500, [&] { QTest::mouseClick(window.StopButton, Qt::LeftButton); }}},
              10000);
    const QStringList statuses = Statuses(PythonRows(csv));
    QVERIFY2(statuses.size() <= 6, qPrintable(statuses.join(", ")));
    QCOMPARE(statuses.value(0), ExchangeText::Name(Result::NoEcho));
}

void TestSeriesWindow::pulledBoardEndsTheSeriesWithItsRows() {
    Bench bench;
    const QString csv = dir_.filePath("pulled.csv");
    SeriesWindow &window = Prepared(bench, "pression", 1, 60, csv);
    bench.watcher.Mark();
    RunSeries(window, {{1500, [&] { bench.board.hangUp(); }}});
    QCOMPARE(Statuses(PythonRows(csv)),
             QStringList({"ok", "ok", ExchangeText::Name(Result::PortError)}));
    QCOMPARE(bench.watcher.boxes.size(), 1);
    QVERIFY2(bench.watcher.boxes.first().text.startsWith("Série arrêtée après 3 ligne(s) : "),
             qPrintable(bench.watcher.boxes.first().text));
    QCOMPARE(window.Status->text(), bench.watcher.boxes.first().text);
}

// A wrong echo for one exchange: that slot's row fails, in the file and the counts, with no
// box to hold the series.
void TestSeriesWindow::faultShowsAsFailedRowsAtItsSlots() {
    Bench bench;
    const QString csv = dir_.filePath("fault.csv");
    SeriesWindow &window = Prepared(bench, "pression", 1, 4, csv);
    bench.watcher.Mark();
    BoardSimulator::Faults fault;
    fault.wrongEcho = "0F";
    fault.once = true;
    RunSeries(window, {{1500, [&] { bench.board.setFaults(fault); }}});
    const QString wrong = ExchangeText::Name(Result::WrongEcho);
    QCOMPARE(Statuses(PythonRows(csv)), QStringList({"ok", "ok", wrong, "ok"}));
    QCOMPARE(window.Counts->text(), QString("4 ligne(s) : 3 ok, 1 %1.").arg(wrong));
    QVERIFY(bench.watcher.boxes.isEmpty());
}

void TestSeriesWindow::closedPortIsToldBeforeAnything() {
    Bench bench;
    bench.form->Seriedemesures1->trigger();
    SeriesWindow &window = *OpenedWindow(*bench.form);
    window.CsvPath->setText(dir_.filePath("never.csv"));
    QTest::mouseClick(window.StartButton, Qt::LeftButton);
    QTRY_COMPARE(bench.watcher.boxes.size(), 1);
    QVERIFY(bench.watcher.boxes.first().text.startsWith("Le port COM n'est pas ouvert"));
    QVERIFY(!QFile::exists(dir_.filePath("never.csv")));
    QVERIFY(bench.board.received().empty());
}

// Saved from the dialog while the series runs, which goes on meanwhile: SVG that xmllint reads,
// PNG at the screen's scale. Saved once the series is over, the SVG is the one velanor-cli
// draws from the same CSV file.
void TestSeriesWindow::chartSavedWhileTheSeriesRuns_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("SVG") << "graphique.svg";
    QTest::newRow("PNG") << "graphique.png";
}

void TestSeriesWindow::chartSavedWhileTheSeriesRuns() {
    QFETCH(QString, name);
    Bench bench;
    const QString picture = dir_.filePath(name);
    const QString csv = dir_.filePath(name + ".csv");
    SeriesWindow &window = Prepared(bench, "pression", 1, 5, csv);
    // The operator takes a second and a half to choose the name.
    QString answer = picture;
    bench.watcher.onDialog = [&](QWidget *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(files);
        if (answer.isEmpty())
            return;
        QTimer::singleShot(1500, files, [files, path = std::exchange(answer, QString())] {
            files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
            static_cast<QDialog *>(files)->accept();
        });
    };
    RunSeries(window, {{1500, [&] { QTest::mouseClick(window.SaveChartButton, Qt::LeftButton); }}});
    // The series runs on through the dialog; building the dialog may cost a slot where the
    // machine is slow (a sanitized build), never the series.
    const QString counts = window.Counts->text();
    QVERIFY2(counts == "5 ligne(s) : 5 ok." || counts == "5 ligne(s) : 4 ok, 1 créneau sauté.",
             qPrintable(counts));
    QVERIFY2(QFile::exists(picture), qPrintable(window.Status->text()));
    if (name.endsWith(".png")) {
        const QImage image(picture);
        QVERIFY(!image.isNull());
        QVERIFY(image.width() >= 400 && image.height() >= 200);
        return;
    }
    QCOMPARE(QProcess::execute("xmllint", {"--noout", picture}), 0);
    const QString whole = dir_.filePath("whole.svg");
    answer = whole;
    QTest::mouseClick(window.SaveChartButton, Qt::LeftButton);
    QTRY_VERIFY(QFile::exists(whole));
    const QString drawn = dir_.filePath("drawn.svg");
    QCOMPARE(QProcess::execute(VELANOR_CLI, {"graphique", csv, drawn}), 0);
    QCOMPARE(Contents(whole), Contents(drawn));
}

// The chart stays as it was while paused; the rows still go to the file and the table.
void TestSeriesWindow::pausedDisplayKeepsRecording() {
    Bench bench;
    const QString csv = dir_.filePath("pause.csv");
    SeriesWindow &window = Prepared(bench, "pression", 1, 4, csv);
    QImage paused;
    RunSeries(window, {{1500, [&] {
                            window.PauseDisplay->click();
                            paused = window.ChartArea->grab().toImage();
                        }}});
    QVERIFY(!paused.isNull());
    QCOMPARE(window.ChartArea->grab().toImage(), paused);
    QCOMPARE(Statuses(PythonRows(csv)).size(), 4);
    QCOMPARE(window.Rows->rowCount(), 4);
    window.PauseDisplay->click();
    QVERIFY(window.ChartArea->grab().toImage() != paused);
}

// A board that ends each reply with two characters more: every row is doubtful and keeps the
// readings, in the file, the table and the chart, which marks each row as velanor-cli's does.
void TestSeriesWindow::doubtfulRowsKeepTheirReadings() {
    Bench bench;
    bench.board.setPressure(0x12, 0xA7);
    BoardSimulator::Faults extra;
    extra.extra = "XY";
    bench.board.setFaults(extra);
    const QString csv = dir_.filePath("douteux.csv");
    SeriesWindow &window = Prepared(bench, "pression", 1, 3, csv);
    RunSeries(window, {});
    const QString doubtful = ExchangeText::Name(Result::Doubtful);
    const QStringList rows = PythonRows(csv);
    QCOMPARE(rows.size(), 4);
    // A busy machine may skip a slot, never the readings of the rows that have them.
    int read = 0;
    for (const QString &row : rows.mid(1)) {
        if (row.section('|', 3, 3) == ExchangeText::Name(Result::Skipped))
            continue;
        QCOMPARE(row.section('|', 2), QString("pression|%1|18|167|02|02 12 A7 XY|0").arg(doubtful));
        ++read;
    }
    QVERIFY(read >= 2);
    QVERIFY2(window.Counts->text().contains(QString("%1 %2").arg(read).arg(doubtful)),
             qPrintable(window.Counts->text()));
    for (int row = 0; row < window.Rows->rowCount(); ++row)
        if (window.Rows->item(row, 3)->text() == doubtful)
            QCOMPARE(window.Rows->item(row, 4)->text() + ' ' + window.Rows->item(row, 5)->text(),
                     QString("18 167"));
    const QString saved = dir_.filePath("douteux.svg");
    bool answered = false;
    bench.watcher.onDialog = [&](QWidget *dialog) {
        if (std::exchange(answered, true))
            return;
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(saved);
        QTest::keyClick(name, Qt::Key_Return);
    };
    QTest::mouseClick(window.SaveChartButton, Qt::LeftButton);
    QTRY_VERIFY(QFile::exists(saved));
    const QString svg = QString::fromUtf8(Contents(saved));
    QVERIFY(svg.contains(QString("%1 (%2)").arg(doubtful).arg(read)));
    QCOMPARE(svg.count("<circle"), 2 * read); // each reading of each row drawn
    const QString drawn = dir_.filePath("douteux-cli.svg");
    QCOMPARE(QProcess::execute(VELANOR_CLI, {"graphique", csv, drawn}), 0);
    QCOMPARE(Contents(saved), Contents(drawn));
}

void TestSeriesWindow::typedNameDecidesTheChartsForm_data() {
    QTest::addColumn<int>("filter"); // 0: SVG, 1: PNG, chosen with the keyboard
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow(".png typed, SVG chosen") << 0 << "graphique.png"
                                            << "graphique.png";
    QTest::newRow(".svg typed, PNG chosen") << 1 << "graphique.svg"
                                            << "graphique.svg";
    QTest::newRow("no suffix, SVG chosen") << 0 << "graphique"
                                           << "graphique.svg";
    QTest::newRow("no suffix, PNG chosen") << 1 << "graphique"
                                           << "graphique.png";
}

// In the chart's save dialog, the suffix typed decides the form, whatever the filter; a name
// without one takes the filter's. Nothing else is written.
void TestSeriesWindow::typedNameDecidesTheChartsForm() {
    QFETCH(int, filter);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    Bench bench;
    SeriesWindow &window = Prepared(bench, "pression", 1, 1, QString());
    RunSeries(window, {});
    QTemporaryDir folder;
    bool answered = false; // the watcher asks again until the dialog has gone
    bench.watcher.onDialog = [&](QWidget *dialog) {
        if (std::exchange(answered, true))
            return;
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(types && name);
        QCOMPARE(types->currentIndex(), 0);
        if (filter == 1)
            QTest::keyClick(types, Qt::Key_Down);
        QCOMPARE(types->currentIndex(), filter);
        // Pasted: typed, the path would bring up the completer's list, which takes the Return.
        name->setText(folder.filePath(typed));
        QTest::keyClick(name, Qt::Key_Return);
    };
    QTest::mouseClick(window.SaveChartButton, Qt::LeftButton);
    const QString path = folder.filePath(written);
    QTRY_VERIFY2(QFile::exists(path), qPrintable(window.Status->text()));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{written});
    const QByteArray contents = Contents(path);
    if (written.endsWith(".png"))
        QVERIFY(contents.startsWith("\x89PNG\r\n"));
    else
        QVERIFY(contents.startsWith("<?xml") && contents.contains("<svg"));
    QCOMPARE(window.Status->text(), "Graphique enregistré : " + path);
}

// A chart saved while the series runs is told for a moment; the status line then says again
// that the series runs.
void TestSeriesWindow::statusLineReturnsAfterANote() {
    Bench bench;
    SeriesWindow &window = Prepared(bench, "pression", 1, 12, QString());
    const QString saved = dir_.filePath("note.svg");
    bool answered = false;
    bench.watcher.onDialog = [&](QWidget *dialog) {
        if (std::exchange(answered, true))
            return;
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(saved);
        QTest::keyClick(name, Qt::Key_Return);
    };
    const QString running = "Série en cours : pression toutes les 1 s.";
    const QString note = "Graphique enregistré : " + saved;
    // Each text the status line shows, in turn, and when the note came and went.
    QStringList seen;
    QElapsedTimer clock;
    qint64 noteMs = -1, backMs = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QString text = window.Status->text();
        if (!seen.isEmpty() && seen.last() == text)
            return;
        seen << text;
        if (text == note)
            noteMs = clock.elapsed();
        else if (noteMs >= 0 && backMs < 0)
            backMs = clock.elapsed();
    });
    clock.start();
    watch.start(20);
    RunSeries(window, {{1500, [&] { QTest::mouseClick(window.SaveChartButton, Qt::LeftButton); }}});
    QVERIFY2(seen.indexOf(note) > 0 && seen.value(seen.indexOf(note) + 1) == running,
             qPrintable(seen.join(" | ")));
    // The watch sees the note at its next look, which a busy machine or a sanitized build
    // delays by a good part of a second; a note that went with the next row, a second after it
    // came, would still be caught.
    QVERIFY2(backMs - noteMs >= SeriesWindow::NoteMs / 2,
             qPrintable(QString::number(backMs - noteMs)));
}

// Rows appended to a file of the other form are refused in the window's own words, never the
// command line's.
void TestSeriesWindow::otherFormIsRefusedInTheWindowsWords() {
    Bench bench;
    const QString csv = dir_.filePath("forme.csv");
    SeriesWindow &window = Prepared(bench, "pression", 1, 1, csv);
    window.Dialect->setCurrentIndex(1);
    RunSeries(window, {});
    const QByteArray before = Contents(csv);
    window.Dialect->setCurrentIndex(0);
    bench.watcher.Mark();
    // The watcher answers the question with its first button: the rows are to be appended.
    QTest::mouseClick(window.StartButton, Qt::LeftButton);
    QTRY_COMPARE(bench.watcher.boxes.size(), 2);
    const QString told = bench.watcher.boxes.at(1).text;
    QVERIFY2(told.contains("choisie dans « Forme »") && !told.contains("--"), qPrintable(told));
    QCOMPARE(Contents(csv), before);
    QVERIFY(!window.Running());
}

// The disk fills up during the series, once the first row is in the file (it is written while
// the second exchange's second runs, a second before the next row): told once, with the
// exchanges the file has no row for; the file holds the whole rows before, and the window shows
// them.
void TestSeriesWindow::fullDiskEndsTheSeriesOnce() {
    Bench bench;
    const QString csv = dir_.filePath("full.csv");
    SeriesWindow &window = Prepared(bench, "pression", 1, 60, csv);
    bench.watcher.Mark();
    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    QTimer firstRow;
    QObject::connect(&firstRow, &QTimer::timeout, [&] {
        if (window.Rows->rowCount() < 1)
            return;
        firstRow.stop();
        rlimit limited = saved;
        limited.rlim_cur = static_cast<rlim_t>(QFileInfo(csv).size() + 10);
        setrlimit(RLIMIT_FSIZE, &limited);
    });
    firstRow.start(10);
    RunSeries(window, {});
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    QCOMPARE(bench.watcher.boxes.size(), 1);
    const QString told = bench.watcher.boxes.first().text;
    QVERIFY2(told.startsWith("Série arrêtée après 1 ligne(s) : " + csv), qPrintable(told));
    QCOMPARE(window.Status->text(), told);
    QVERIFY(Contents(csv).endsWith("\r\n"));
    // Two characters for each command the board took; a row for each but a skipped slot's.
    const QStringList statuses = Statuses(PythonRows(csv));
    const auto written =
        static_cast<int>(statuses.size() - statuses.count(ExchangeText::Name(Result::Skipped)));
    const auto exchanges = static_cast<int>(bench.board.received().size() / 2);
    QVERIFY2(exchanges > 1 && told.endsWith(QString("%1 échange(s) de plus ont eu lieu avec la "
                                                    "carte sans être écrits dans le fichier.")
                                                .arg(exchanges - written)),
             qPrintable(told));
    QCOMPARE(Statuses(PythonRows(csv)), QStringList({"ok"}));
    QCOMPARE(window.Rows->rowCount(), 1);
}

// A CSV named after a FIFO whose reader never reads: the click on "Démarrer" says so at once,
// naming it, and starts nothing; the window answers, and its frame's close box closes it.
void TestSeriesWindow::stalledFifoIsRefusedAsTheCsv() {
    Bench bench;
    const QString fifo = dir_.filePath("tube.csv");
    const StalledFifo stalled(fifo, 5000);
    SeriesWindow &window = Prepared(bench, "pression", 1, 1, fifo);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bench.watcher.Mark();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(window.StartButton, Qt::LeftButton);
    QVERIFY2(!stalled.Rescued(), "the window waited on the FIFO");
    QTRY_COMPARE(bench.watcher.boxes.size(), 1);
    QVERIFY2(bench.watcher.boxes.first().text.startsWith(fifo + " : ce n'est pas un fichier "
                                                                "ordinaire"),
             qPrintable(bench.watcher.boxes.first().text));
    QVERIFY(!window.Running());
    QVERIFY(bench.board.received().empty());
    QVERIFY(window.windowHandle()->close());
    QVERIFY(!window.isVisible());
    QVERIFY2(clock.elapsed() < StalledFifo::AnswerMs, qPrintable(QString::number(clock.elapsed())));
}

// velanor --journal on a FIFO whose reader never reads: the window comes up (with the box that
// refuses the journal) instead of waiting on the FIFO before it shows anything.
void TestSeriesWindow::stalledFifoIsRefusedAsTheJournal() {
    QTemporaryDir shared;
    QVERIFY(chmod(QFile::encodeName(shared.path()).constData(), 01777) == 0);
    const QString fifo = shared.filePath("journal");
    const StalledFifo stalled(fifo, 20000);
    QProcess window;
    window.start(VELANOR_WINDOW, {"--journal", fifo});
    QVERIFY(window.waitForStarted());
    const auto end = qScopeGuard([&] {
        window.kill();
        window.waitForFinished();
    });
    // Its windows, by the class that Qt gives them from the program's name.
    QTRY_VERIFY_WITH_TIMEOUT(XWindows().contains(QString("(\"velanor\" ")), 15000);
    QVERIFY2(!stalled.Rescued(), "the window waited on the FIFO");
}

// Each control's caption leads to the window's topic.
void TestSeriesWindow::helpHasATopicOnTheWindow() {
    const QList<HelpTopic> topics =
        HelpTopics(QString::fromUtf8(Contents(VELANOR_BUILT_HELP_FILE)));
    const auto topic = std::find_if(topics.begin(), topics.end(),
                                    [](const HelpTopic &t) { return t.anchor == "serie"; });
    QVERIFY(topic != topics.end());
    Bench bench;
    bench.form->Seriedemesures1->trigger();
    SeriesWindow &window = *OpenedWindow(*bench.form);
    for (const QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        QString caption = button->text().remove('&').remove(QString::fromUtf8("…"));
        if (caption.isEmpty())
            continue; // the table's corner
        QVERIFY2(FindTopics(topics, caption).contains(int(topic - topics.begin())),
                 qPrintable(caption));
    }
}

// The program quits, its main window closed, in the board's second after an exchange of the
// series: that exchange has its row all the same, and nothing is told once the windows are gone.
void TestSeriesWindow::quitDuringALockoutKeepsTheLastRow_data() {
    QTest::addColumn<bool>("menu");
    QTest::newRow("main window closed") << false;
    // The port closed first.
    QTest::newRow("Fichier > Quitter") << true;
}

void TestSeriesWindow::quitDuringALockoutKeepsTheLastRow() {
    QFETCH(bool, menu);
    Bench bench;
    const QString csv = dir_.filePath(QStringLiteral("quit%1.csv").arg(menu));
    SeriesWindow &window = Prepared(bench, "pression", 1, 60, csv);
    bench.watcher.Mark();
    constexpr std::size_t PressureReply = 6;
    QTimer replied;
    QObject::connect(&replied, &QTimer::timeout, [&] {
        if (bench.board.sent().size() < 2 * PressureReply)
            return;
        replied.stop();
        QTimer::singleShot(300, bench.form.get(), [&] {
            if (menu)
                bench.form->Quitter1->trigger();
            else
                bench.form->close();
        });
    });
    replied.start(5);
    QTimer::singleShot(30000, &window, [] { QCoreApplication::quit(); });
    QTest::mouseClick(window.StartButton, Qt::LeftButton);
    QCOMPARE(QApplication::exec(), 0);
    const QStringList statuses = Statuses(PythonRows(csv));
    QVERIFY2(statuses.size() >= 2 && statuses.count("ok") == statuses.size(),
             qPrintable(statuses.join(", ")));
    QCOMPARE(qsizetype(bench.board.received().size()), 2 * statuses.size());
    QVERIFY(bench.watcher.boxes.isEmpty());
}

void TestSeriesWindow::mainWindowClosedEndsTheSeries() {
    Bench bench;
    const QString csv = dir_.filePath("main.csv");
    SeriesWindow &window = Prepared(bench, "pression", 1, 60, csv);
    RunSeries(window, {{1500, [&] { bench.form->close(); }}});
    // Two rows, or more where a busy machine ran the close late.
    const QStringList statuses = Statuses(PythonRows(csv));
    QVERIFY2(statuses.size() >= 2 && statuses.count("ok") == statuses.size(),
             qPrintable(statuses.join(", ")));
    QCOMPARE(window.Status->text(), QString("Série arrêtée : %1 ligne(s).").arg(statuses.size()));
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestSeriesWindow)
#include "tst_serieswindow.moc"
