// Where bench users break things: the read time-outs measured against their real values, a
// device that vanishes in the middle of the work, descriptors over many open/close cycles, and
// a second program that wants the same device. Each case prints what it measured.

#include "Bench.h"
#include "ErrorBox.h"
#include "Exception.h"
#include "ProcessCost.h"
#include "Probes.h"
#include "PtyPeer.h"
#include "TComLed.h"
#include "TComPort.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The result is signed: positive when `to` is the later point, negative when it is the earlier
// one, which is how a read that ends too soon is noticed.
double MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// /proc/self/fd has one entry for each open descriptor. QDir::System is needed because entries for
// sockets, pipes and the like are links to no existing path. The descriptor used for the listing
// may be counted too, but it is so in each call, and only the difference between two counts
// matters.
int OpenDescriptors() {
    return QDir("/proc/self/fd")
        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
        .size();
}

// The number in the text is the system's errno, EBUSY, in spite of the words "win error code".
QString BusyText() {
    return QString("Unable to open com port (win error code: %1)").arg(EBUSY);
}

// Runs the second program on `device`; returns its two output lines (outcome, open time).
QStringList OpenFromOtherProcess(QProcess &process, const QString &device, int holdMs) {
    process.start(PORT_OPENER, {device, QString::number(holdMs)});
    if (!process.waitForStarted(5000))
        return {};
    QByteArray output;
    // Output may arrive in pieces, so reading goes on until two line ends are in, or until nothing
    // comes for 5 s or the program ends. The caller may then get fewer than two lines. The process
    // can still be running, and holding the device, on return.
    while (output.count('\n') < 2 && process.waitForReadyRead(5000))
        output += process.readAllStandardOutput();
    return QString::fromLocal8Bit(output).split('\n', Qt::SkipEmptyParts);
}

} // namespace

// The cases share no fixture: each builds its own port or form and its own device, so they can run
// alone or in any order.
class TestFaults : public QObject {
    Q_OBJECT

private slots:
    void readTimeoutsKeepTheirRealValues_data();
    void readTimeoutsKeepTheirRealValues();
    void vanishingDevice_data();
    void vanishingDevice();
    void noDescriptorLeaksOverOpenCloseCycles();
    void otherProcessIsRefused_data();
    void otherProcessIsRefused();
};

void TestFaults::readTimeoutsKeepTheirRealValues_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("sendAtMs");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("endsAt"); // total: the total time-out; interval: 1000 ms after
                                         // the last character; last: with the last character
    QTest::newRow("silence, 1 asked") << 1 << QList<int>{} << QByteArray() << "total";
    QTest::newRow("silence, 2 asked") << 2 << QList<int>{} << QByteArray() << "total";
    QTest::newRow("1 then silence, 2 asked") << 2 << QList<int>{0} << QByteArray("0") << "interval";
    QTest::newRow("1 then silence, 4 asked") << 4 << QList<int>{0} << QByteArray("0") << "interval";
    QTest::newRow("3 then silence, 4 asked")
        << 4 << QList<int>{0, 10, 20} << QByteArray("012") << "interval";
    // The first character comes after 1500 ms of silence and is still accepted, so the interval
    // counts only from a received character. The read is due at 1500 + 1000 = 2500 ms, before the
    // total of 3000 ms.
    QTest::newRow("late 1 then silence, 2 asked")
        << 2 << QList<int>{1500} << QByteArray("0") << "interval";
    QTest::newRow("gap 900 ms, accepted") << 2 << QList<int>{0, 900} << QByteArray("01") << "last";
    // The last character, at 2700 ms, completes the count, so the read must end there and not wait
    // for the total of 5000 ms.
    QTest::newRow("gaps 900 ms, 4 asked, accepted")
        << 4 << QList<int>{0, 900, 1800, 2700} << QByteArray("0123") << "last";
    // The interval runs out at 1000 ms, so the character sent at 1100 ms must not be in the
    // result.
    QTest::newRow("gap 1100 ms, cut") << 2 << QList<int>{0, 1100} << QByteArray("0") << "interval";
}

void TestFaults::readTimeoutsKeepTheirRealValues() {
    QFETCH(int, count);
    QFETCH(QList<int>, sendAtMs);
    QFETCH(QByteArray, expected);
    QFETCH(QString, endsAt);
    PtyPeer peer;
    TComPort port;
    port.SetPort(peer.Path());
    port.Open();
    // Sized before the thread starts, so the sender only fills existing elements. The test reads
    // them after join(), which makes the access orderly without a lock.
    std::vector<Clock::time_point> sentAt(sendAtMs.size());
    const Clock::time_point start = Clock::now();
    // ReadStr blocks this thread until it has its characters or times out, so they have to be sent
    // from another one.
    std::thread sender([&] {
        for (int i = 0; i < sendAtMs.size(); ++i) {
            // Each moment is counted from the common start, so one late wake-up does not push back
            // the characters after it.
            std::this_thread::sleep_until(start + std::chrono::milliseconds(sendAtMs[i]));
            // The time is noted before the byte leaves. Noted afterwards, it could fall behind the
            // reader's own start of the interval, and a correct read would seem to end early.
            sentAt[i] = Clock::now();
            peer.Send(QByteArray(1, "0123"[i]));
        }
    });
    QByteArray text;
    port.ReadStr(text, count);
    const Clock::time_point end = Clock::now();
    // The join has to precede the checks: a failing QCOMPARE returns at once, and destroying a
    // thread that is still joinable ends the whole program.
    sender.join();
    QCOMPARE(text, expected);

    // The total is 1000 ms for each character asked plus 1000 ms, so 1 asked gives 2000 ms and 2
    // asked give 3000 ms.
    Clock::time_point due = start + std::chrono::milliseconds(1000 * count + 1000);
    // The index is that of the last character expected. For "012", sent at 0, 10 and 20 ms, it is
    // 2, and the read is due at about 1020 ms.
    if (endsAt == "interval")
        due = sentAt[expected.size() - 1] + std::chrono::milliseconds(1000);
    if (endsAt == "last")
        due = sentAt[expected.size() - 1];
    const double late = MsBetween(due, end);
    qInfo("%-32s ended %7.1f ms after the read began, due at %7.1f ms: %+5.1f ms",
          QTest::currentDataTag(), MsBetween(start, end), MsBetween(start, due), late);
    QVERIFY2(late >= 0, "the read ended early");
    // A busy machine wakes the reader late; a read that waits for another of these time-outs
    // ends 500 ms late at the least.
    QVERIFY2(late <= 250, "the read ended more than 250 ms late");
}

void TestFaults::vanishingDevice_data() {
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("error");
    const QString read = QString("ReadFile function failed (win error code: %1)").arg(EIO);
    // Pulled while idle, the next command's write is the first call to meet the lost device.
    const QString write = QString("WriteFile function failed (win error code: %1)").arg(EIO);
    QTest::newRow("before the read") << "before" << read;
    QTest::newRow("after one of two characters") << "one" << read;
    QTest::newRow("while the port sits idle") << "idle" << write;
}

void TestFaults::vanishingDevice() {
    QFETCH(QString, when);
    QFETCH(QString, error);
    // The port is named by a link, so that the re-created device answers to the same name.
    QTemporaryDir dir;
    const QString device = dir.filePath("carte");
    auto board = std::make_unique<BoardSimulator>();
    QVERIFY(QFile::link(QString::fromStdString(board->slavePath()), device));
    board->start();
    Bench::ResetGlobals();
    ModalWatcher watcher;
    TForm1 form;
    form.ComPort1->SetPort(device);
    form.Button7->click();
    QVERIFY(form.ComLed1->Lit());

    // In the idle row both faults stay off, as the board is gone before the command is sent.
    BoardFaults faults;
    faults.silent = when == "before";
    faults.oneCharEcho = when == "one";
    board->setFaults(faults);
    // The click on Button11 keeps this thread busy until the command has ended, so a loss in the
    // middle of it has to come from a second thread. It first waits until the board has received
    // the command, or has sent its one character, so that the loss hits the read and not the
    // write.
    std::thread puller;
    if (when == "idle") {
        board->hangUp();
        QTest::qWait(200);
    } else {
        puller = std::thread([&] {
            if (when == "before")
                board->waitReceived(2, 2000);
            else
                board->waitSent(1, 2000);
            board->hangUp();
        });
    }
    // Marked just before the click, because atMs is taken below as the delay of the error box.
    watcher.Mark();
    form.Button11->click();
    if (puller.joinable())
        puller.join();
    QCOMPARE(watcher.boxes.size(), 1);
    QCOMPARE(watcher.boxes.first().text, ErrorBoxText(error));
    const qint64 reportedMs = watcher.boxes.first().atMs;
    QVERIFY(form.Label17->isHidden());
    QCOMPARE(BoardReady, 1);

    const qint64 before = CpuMs();
    // qWait keeps the event loop running, so a timer or notifier that fires without pause on the
    // dead descriptor would show up as CPU time.
    QTest::qWait(2000);
    const qint64 spent = CpuMs() - before;
    // The 2000 ms waited are 100 %, so dividing by 20 gives the percentage: 30 ms would be 1.5 %.
    qInfo("%-28s error box after %3lld ms; CPU over the next 2 s: %lld ms (%.1f %% of a core)",
          QTest::currentDataTag(), reportedMs, spent, spent / 20.0);
    QVERIFY2(reportedMs < 100, "the lost device was reported late");
    QVERIFY2(spent < 100, "the program keeps a core busy on a lost device");

    // The adapter is plugged in again: "Stop", then "Activer", and the board answers.
    board = std::make_unique<BoardSimulator>();
    // QFile::link does not replace an existing name, so the old link goes first. The form keeps
    // using the same name, whatever path the new board has.
    QVERIFY(QFile::remove(device));
    QVERIFY(QFile::link(QString::fromStdString(board->slavePath()), device));
    board->start();
    // The button still reads "Stop" after the loss, so the first click closes the dead port and
    // the second opens the new device.
    form.Button7->click();
    QCOMPARE(form.Button7->text(), QString("Activer"));
    form.Button7->click();
    QCOMPARE(form.Button7->text(), QString("Stop"));
    form.Button11->click();
    QCOMPARE(form.Label3->text(), QString("$09"));
    QCOMPARE(form.Label17->text(), QString("Transmission effectuée."));
    // Still the one box from the loss: closing, reopening and sending again must not raise
    // another.
    QCOMPARE(watcher.boxes.size(), 1);
}

void TestFaults::noDescriptorLeaksOverOpenCloseCycles() {
    Bench bench;
    TForm1 &f = *bench.form;
    TComPort rival, missing;
    rival.SetPort(bench.BoardPath());
    missing.SetPort("/dev/velanor-absent");
    // Counted once the form and both ports exist, so what they hold permanently is in both counts.
    const int before = OpenDescriptors();
    for (int cycle = 0; cycle < 1000; ++cycle) {
        f.Button7->click();
        QVERIFY(f.ComLed1->Lit());
        // Must come between the two clicks, while the form holds the device. With the missing
        // device below, each cycle covers a good open and two kinds of failed open, and one
        // descriptor lost on any of these paths would add 1000 to the final count.
        QCOMPARE(OpenError(rival), BusyText());
        f.Button7->click();
        QVERIFY(!f.ComLed1->Lit());
        QVERIFY(!OpenError(missing).isEmpty());
    }
    const int after = OpenDescriptors();
    qInfo("open descriptors before 1000 open/close cycles: %d, after: %d", before, after);
    QCOMPARE(after, before);
    QVERIFY(bench.watcher.boxes.isEmpty());
}

void TestFaults::otherProcessIsRefused_data() {
    QTest::addColumn<bool>("weHold");
    QTest::newRow("this program holds the port") << true;
    QTest::newRow("the other program holds the port") << false;
}

void TestFaults::otherProcessIsRefused() {
    QFETCH(bool, weHold);
    PtyPeer peer;
    TComPort port;
    port.SetPort(peer.Path());
    QProcess other;
    QString refusal;
    qint64 refusedInMs = 0;
    if (weHold) {
        port.Open();
        const QStringList lines = OpenFromOtherProcess(other, peer.Path(), 0);
        // Both lines are indexed next, so their number is checked first.
        QCOMPARE(lines.size(), 2);
        refusal = lines[0];
        refusedInMs = lines[1].toLongLong();
        QVERIFY(other.waitForFinished(5000));
        port.Close();
        QVERIFY(!port.Connected());
    } else {
        // The helper returns once "opened" is printed, while the other program holds the device
        // for 1000 ms more. value(0) gives an empty string if it printed nothing, which fails the
        // comparison instead of reading past the list.
        QCOMPARE(OpenFromOtherProcess(other, peer.Path(), 1000).value(0), QString("opened"));
        QElapsedTimer clock;
        clock.start();
        refusal = OpenError(port);
        refusedInMs = clock.elapsed();
        // Waiting for the exit makes sure the device has been released before the last open below.
        QVERIFY(other.waitForFinished(5000));
    }
    qInfo("uid %d, %s: second opener refused after %lld ms with \"%s\"", int(getuid()),
          QTest::currentDataTag(), refusedInMs, qPrintable(refusal));
    QCOMPARE(refusal, BusyText());
    // With a hold of 1000 ms, this limit also shows that the port refuses at once and does not
    // wait for the device to come free.
    QVERIFY(refusedInMs < 100);

    // Once the holder has let go, the device opens for the other side.
    if (weHold) {
        QProcess again;
        QCOMPARE(OpenFromOtherProcess(again, peer.Path(), 0).value(0), QString("opened"));
        QVERIFY(again.waitForFinished(5000));
    } else {
        // An empty text means that the open succeeded.
        QCOMPARE(OpenError(port), QString());
    }
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
