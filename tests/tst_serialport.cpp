// The serial layer on a real pseudo-terminal: time-outs, open failures, a vanishing device,
// the indicator states and the exclusive use of the device.

#include "Exception.h"
#include "Probes.h"
#include "PtyPeer.h"
#include "TComPort.h"
#include "TermiosLine.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {} // namespace

// Qt Test runs the slots in the order declared, and a slot ending in _data supplies the rows for
// its namesake. The tests share no state: each makes its own ports and terminals, with the peer
// declared before the ports that use it, so that the ports are destroyed first.
class TestSerialPort : public QObject {
    Q_OBJECT

private slots:
    void deviceNames_data();
    void deviceNames();
    void readTimeouts_data();
    void readTimeouts();
    void waitingCharactersComeFirst();
    void openFailures_data();
    void openFailures();
    void secondOpenerIsRefusedUntilClose();
    void closeDiscardsUnreadCharacters();
    void newNameWhileOpenReopens();
    void vanishingDeviceFailsTheReadAtOnce();
    void indicatorsFollowTheLine();
    void inputCountNeedsAnOpenPort();
    void everyRateOfTheListApplies();
};

void TestSerialPort::deviceNames_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("device");
    QTest::newRow("COM1") << "COM1"
                          << "/dev/ttyS0";
    // The whole number counts, less one: 10 gives ttyS9.
    QTest::newRow("COM10") << "COM10"
                           << "/dev/ttyS9";
    QTest::newRow("absolute") << "/dev/pts/7"
                              << "/dev/pts/7";
    QTest::newRow("by-path") << "/dev/serial/by-id/usb-x"
                             << "/dev/serial/by-id/usb-x";
    QTest::newRow("system name") << "ttyUSB0"
                                 << "/dev/ttyUSB0";
}

void TestSerialPort::deviceNames() {
    QFETCH(QString, port);
    QFETCH(QString, device);
    QCOMPARE(TermiosLine::DevicePath(port), device);
}

void TestSerialPort::readTimeouts_data() {
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("minMs");
    QTest::addColumn<int>("maxMs");
    // Silent line: 1000 ms per character + 1000 ms.
    QTest::newRow("silent") << QByteArray() << 2 << QByteArray() << 3000 << 3300;
    // One character, then silence: the interval ends the read 1000 ms after it.
    QTest::newRow("one of two") << QByteArray("0") << 2 << QByteArray("0") << 1000 << 1300;
    QTest::newRow("complete") << QByteArray("09") << 2 << QByteArray("09") << 0 << 200;
    // With nothing to read, even the constant 1000 ms must not be waited.
    QTest::newRow("nothing asked") << QByteArray() << 0 << QByteArray() << 0 << 100;
}

void TestSerialPort::readTimeouts() {
    QFETCH(QByteArray, sent);
    QFETCH(int, count);
    QFETCH(QByteArray, expected);
    QFETCH(int, minMs);
    QFETCH(int, maxMs);
    PtyPeer peer;
    TComPort port;
    port.SetPort(peer.Path());
    port.Open();
    QElapsedTimer clock;
    clock.start();
    // Sent after the clock starts, so the 1000 ms interval that follows the last character cannot
    // end before minMs on this clock.
    peer.Send(sent);
    // The old content shows that ReadStr replaces the buffer, even when it receives nothing.
    QByteArray text("stale");
    port.ReadStr(text, count);
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(text, expected);
    QVERIFY2(elapsed >= minMs && elapsed <= maxMs, qPrintable(QString::number(elapsed)));
}

void TestSerialPort::waitingCharactersComeFirst() {
    PtyPeer peer;
    TComPort port;
    port.SetPort(peer.Path());
    port.Open();
    peer.Send("0102030");
    // The characters cross the terminal in their own time, so the count is retried until all seven
    // are in.
    QTRY_COMPARE(port.InputCount(), 7);
    QByteArray text;
    port.ReadStr(text, 2);
    QCOMPARE(text, QByteArray("01"));
    // Asks for exactly the 7 - 2 = 5 characters left, so the read has no reason to wait for a
    // time-out.
    port.ReadStr(text, port.InputCount());
    QCOMPARE(text, QByteArray("02030"));
    QCOMPARE(port.InputCount(), 0);
}

void TestSerialPort::openFailures_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("errorNumber");
    QTest::newRow("missing") << "missing" << ENOENT;
    QTest::newRow("regular file") << "file" << ENOTTY;
    QTest::newRow("fifo without writer") << "fifo" << ENOTTY;
    // Opening a folder for writing gives EISDIR by itself; the port has to report it as not being
    // a terminal, like the other rows that exist.
    QTest::newRow("folder") << "folder" << ENOTTY;
    QTest::newRow("/dev/null") << "null" << ENOTTY;
}

void TestSerialPort::openFailures() {
    QFETCH(QString, kind);
    QFETCH(int, errorNumber);
    QTemporaryDir dir;
    // For "missing" this path is left as it is: nothing creates it in the new folder.
    QString path = dir.filePath(kind);
    if (kind == "file") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (kind == "fifo") {
        QCOMPARE(mkfifo(path.toLocal8Bit().constData(), 0600), 0);
    } else if (kind == "folder") {
        path = dir.path();
    } else if (kind == "null") {
        path = "/dev/null";
    }
    TComPort port;
    port.SetPort(path);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(OpenError(port),
             QString("Unable to open com port (win error code: %1)").arg(errorNumber));
    // No process holds the fifo's other end, so an open that waited for one would not return.
    QVERIFY(clock.elapsed() < 100);
    QVERIFY(!port.Connected());
    QVERIFY(!port.Signal(TComSignal::lsConn));
}

void TestSerialPort::secondOpenerIsRefusedUntilClose() {
    PtyPeer peer;
    TComPort first, second;
    first.SetPort(peer.Path());
    second.SetPort(peer.Path());
    first.Open();
    // Both ports belong to this process, so the exclusion must hold between two ports of one
    // program and not just between programs.
    QCOMPARE(OpenError(second), QString("Unable to open com port (win error code: %1)").arg(EBUSY));
    QVERIFY(!second.Connected());
    first.Close();
    // OpenError leaves the port open when it succeeds, which the next check relies on.
    QCOMPARE(OpenError(second), QString());
    QVERIFY(second.Connected());
}

void TestSerialPort::closeDiscardsUnreadCharacters() {
    PtyPeer peer;
    TComPort port;
    port.SetPort(peer.Path());
    port.Open();
    peer.Send("AB");
    // Both characters must be in before Close; otherwise they could arrive after the reopening and
    // be counted there.
    QTRY_COMPARE(port.InputCount(), 2);
    port.Close();
    port.Open();
    // The peer keeps its own slave descriptor open, so the terminal outlives Close and the queue
    // does not vanish for want of an opener.
    QCOMPARE(port.InputCount(), 0);
}

void TestSerialPort::newNameWhileOpenReopens() {
    PtyPeer first, second;
    TComPort port;
    port.SetPort(first.Path());
    port.Open();
    port.SetPort(second.Path());
    QVERIFY(port.Connected());
    port.WriteStr("09");
    QCOMPARE(second.Receive(), QByteArray("09"));
    TComPort other; // the first device was released
    other.SetPort(first.Path());
    QCOMPARE(OpenError(other), QString());

    // A failed change of name throws, leaves the port closed and keeps the new name; it does not
    // go back to the second device.
    QString message;
    try {
        port.SetPort("/dev/velanor-absent");
    } catch (const EComPort &error) {
        message = error.Message();
    }
    QCOMPARE(message, QString("Unable to open com port (win error code: %1)").arg(ENOENT));
    QVERIFY(!port.Connected());
    QCOMPARE(port.Port(), QString("/dev/velanor-absent"));
}

void TestSerialPort::vanishingDeviceFailsTheReadAtOnce() {
    auto peer = std::make_unique<PtyPeer>();
    TComPort port;
    port.SetPort(peer->Path());
    port.Open();
    peer->Send("0");
    QTRY_COMPARE(port.InputCount(), 1);
    QByteArray text;
    // Empties the queue, so that the next read meets the hang-up and not a leftover character.
    port.ReadStr(text, 1);
    peer->HangUp();
    QElapsedTimer clock;
    clock.start();
    QString message;
    try {
        port.ReadStr(text, 2);
    } catch (const EComPort &error) {
        message = error.Message();
    }
    QCOMPARE(message, QString("ReadFile function failed (win error code: %1)").arg(EIO));
    // A read that took the hang-up for silence would last 2 x 1000 + 1000 = 3000 ms.
    QVERIFY(clock.elapsed() < 100);

    // The port stays open on the dead device without the event thread spinning.
    const qint64 before = CpuMs();
    // Poll returns at once on a hung-up terminal, so a thread that kept polling it would use most
    // of this second; the limit allows 50 ms for the whole process.
    QTest::qWait(1000);
    QVERIFY2(CpuMs() - before < 50, "CPU busy on a hung-up device");
    port.Close();
    QVERIFY(!port.Connected());
}

void TestSerialPort::indicatorsFollowTheLine() {
    PtyPeer peer;
    TComPort port;
    port.SetPort(peer.Path());
    QVERIFY(!port.Signal(TComSignal::lsConn));
    port.Open();
    QVERIFY(port.Signal(TComSignal::lsConn));
    peer.Send("09");
    QTRY_VERIFY(port.Signal(TComSignal::lsRx));
    QByteArray text;
    port.ReadStr(text, 2);
    // Checked without a retry: the indicator must already be off when the read that took both
    // characters returns.
    QVERIFY(!port.Signal(TComSignal::lsRx));
    port.WriteStr("09");
    QTRY_VERIFY(!port.Signal(TComSignal::lsTx));
    QCOMPARE(peer.Receive(), QByteArray("09"));
    port.Close();
    QVERIFY(!port.Signal(TComSignal::lsConn));
}

void TestSerialPort::inputCountNeedsAnOpenPort() {
    TComPort port;
    QString message;
    try {
        port.InputCount();
    } catch (const EComPort &error) {
        message = error.Message();
    }
    // Only the start is compared, whatever the error number; if nothing was thrown, the message is
    // empty and this fails.
    QVERIFY(message.startsWith("ClearCommError function failed (win error code: "));
}

void TestSerialPort::everyRateOfTheListApplies() {
    PtyPeer peer;
    TComPort port;
    port.SetPort(peer.Path());
    port.Open();
    TComSettings settings = port.Settings();
    // Index 0 is skipped and the custom rate is set on its own below. The cast needs the enum's
    // values to follow the order of the names. Nothing is compared here, so a refused rate shows
    // only through an exception.
    for (int rate = 1; rate < BaudRateNames().size(); ++rate) {
        settings.BaudRate = static_cast<TBaudRate>(rate);
        port.SetSettings(settings);
    }
    settings.BaudRate = TBaudRate::brCustom;
    // No standard termios speed constant has this value, so it cannot pass as one of the usual
    // rates.
    settings.CustomBaudRate = 12345;
    port.SetSettings(settings);
    // After all the changes on the open port, characters must still get through.
    port.WriteStr("09");
    QCOMPARE(peer.Receive(), QByteArray("09"));
}

QTEST_MAIN(TestSerialPort)
#include "tst_serialport.moc"
