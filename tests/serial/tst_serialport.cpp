// The serial layer on a real pseudo-terminal: time-outs, open failures, a vanishing device,
// the indicator states, the exclusive use of the device and the bytes passed as they came.

#include "Accounts.h"
#include "ArbitraryBaud.h"
#include "EComPort.h"
#include "Probes.h"
#include "ProcessCost.h"
#include "PtyPeer.h"
#include "SystemConsole.h"
#include "SystemPorts.h"
#include "TComPort.h"
#include "TermiosLine.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Lowers the limit on descriptors for its lifetime so that exactly `free` more can be opened.
class DescriptorLimit {
public:
    explicit DescriptorLimit(int free) {
        getrlimit(RLIMIT_NOFILE, &saved_);
        const int lowest = open("/dev/null", O_RDONLY | O_CLOEXEC);
        close(lowest);
        // Every descriptor below the lowest free one is taken: the next `free` opens get
        // lowest, lowest + 1, ...
        rlimit limited = saved_;
        limited.rlim_cur = static_cast<rlim_t>(lowest + free);
        setrlimit(RLIMIT_NOFILE, &limited);
    }
    ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }

private:
    rlimit saved_{};
};

} // namespace

Q_DECLARE_METATYPE(TComFlowControl)

class TestSerialPort : public QObject {
    Q_OBJECT

private slots:
    void deviceNames_data();
    void deviceNames();
    void comPortNames_data();
    void comPortNames();
    void portListOrder_data();
    void portListOrder();
    void devicesASettingsFileMayName_data();
    void devicesASettingsFileMayName();
    void readTimeouts_data();
    void readTimeouts();
    void waitingCharactersComeFirst();
    void openFailures_data();
    void openFailures();
    void deviceWithoutPermission();
    void secondOpenerIsRefusedUntilClose();
    void closeDiscardsUnreadCharacters();
    void newNameWhileOpenReopens();
    void vanishingDeviceFailsTheReadAtOnce();
    void indicatorsFollowTheLine();
    void inputCountNeedsAnOpenPort();
    void everyRateOfTheListApplies();
    void watcherThatCannotStartLeavesThePortClosed();
    void readFaults_data();
    void readFaults();
    void parityErrorsAreNotReplaced_data();
    void parityErrorsAreNotReplaced();
    void refusedRateIsTold();
    void framesTheChipCannotSendAreRefused_data();
    void framesTheChipCannotSendAreRefused();
    void lineIsReleasedAsItWasFound_data();
    void lineIsReleasedAsItWasFound();
    void modemLinesOfEachFlowControl_data();
    void modemLinesOfEachFlowControl();
};

void TestSerialPort::deviceNames_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("device");
    QTest::newRow("COM1") << "COM1"
                          << "/dev/ttyS0";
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

// What a settings file may name on Windows: a COM port, under either of its names.
void TestSerialPort::comPortNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("comPort");
    QTest::newRow("COM5") << "COM5" << true;
    QTest::newRow("com12") << "com12" << true;
    QTest::newRow("device namespace") << "\\\\.\\COM5" << true;
    QTest::newRow("COM0") << "COM0" << false;
    QTest::newRow("COM") << "COM" << false;
    QTest::newRow("console") << "CONOUT$" << false;
    QTest::newRow("a disk") << "\\\\.\\PhysicalDrive0" << false;
    QTest::newRow("one backslash") << "\\.\\COM5" << false;
    QTest::newRow("COM5 and more") << "COM5:x" << false;
    QTest::newRow("a path") << "/dev/ttyS4" << false;
}

void TestSerialPort::comPortNames() {
    QFETCH(QString, name);
    QFETCH(bool, comPort);
    QCOMPARE(IsComPortName(name), comPort);
}

// The order of the settings dialog's port list, the same on both systems.
void TestSerialPort::portListOrder_data() {
    QTest::addColumn<QStringList>("names");
    QTest::newRow("USB adapters") << QStringList{"ttyUSB2", "ttyUSB10", "ttyUSB11"};
    QTest::newRow("COM ports") << QStringList{"COM2", "com3", "COM10"};
    QTest::newRow("kinds, then numbers")
        << QStringList{"ttyACM0", "ttyACM12", "ttyS1", "ttyS4", "ttyUSB0"};
    QTest::newRow("no number first") << QStringList{"ttyX", "ttyX0"};
}

void TestSerialPort::portListOrder() {
    QFETCH(QStringList, names);
    QStringList sorted = names;
    std::reverse(sorted.begin(), sorted.end());
    std::sort(sorted.begin(), sorted.end(), PortComesBefore);
    QCOMPARE(sorted, names);
}

// Judged as stat() finds them, without opening them: "OWN" is a pseudo-terminal of this account,
// "MEMBER" one of another account, "CONSOLE" the device that /proc/consoles lists, "->" a link to
// the device, as /dev/serial/by-id/ holds. A settings file of this account's own may name its
// pseudo-terminals (the simulated board's); one that others may write names only a serial device
// that is not the console: "own" and "shared" say which devices each may name.
void TestSerialPort::devicesASettingsFileMayName_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("shared");
    QTest::newRow("this account's pseudo-terminal") << "OWN" << true << false;
    QTest::newRow("a link to it") << "->OWN" << true << false;
    QTest::newRow("another account's pseudo-terminal") << "MEMBER" << false << false;
    for (const QString device : {"/dev/null", "/dev/tty", "/dev/console", "/dev/tty1", "/dev/ptmx"})
        if (QFile::exists(device))
            QTest::newRow(qPrintable(device)) << device << false << false;
    // A UART that the kernel lists with its driver, when the machine has one, and the console
    // when it is one (console=ttyS0).
    const QString console = ConsoleDevice();
    if (QFile::exists("/sys/class/tty/ttyS0/device")) {
        const bool shared = console != "/dev/ttyS0";
        QTest::newRow("/dev/ttyS0") << "/dev/ttyS0" << true << shared;
        QTest::newRow("a stable name of /dev/ttyS0") << "->/dev/ttyS0" << true << shared;
    }
    if (!console.isEmpty())
        QTest::newRow("the console's device")
            << "CONSOLE" << QFile::exists("/sys/class/tty/" + console.mid(5) + "/device") << false;
}

void TestSerialPort::devicesASettingsFileMayName() {
    QFETCH(QString, device);
    QFETCH(bool, own);
    QFETCH(bool, shared);
    PtyPeer mine, member;
    if (device.contains("MEMBER")) {
        if (geteuid() != 0)
            QSKIP("Another account's terminal needs root");
        QVERIFY(chown(QFile::encodeName(member.Path()).constData(), MemberUid, MemberGid) == 0);
    }
    QString path = QString(device)
                       .replace("OWN", mine.Path())
                       .replace("MEMBER", member.Path())
                       .replace("CONSOLE", ConsoleDevice());
    QTemporaryDir dir;
    if (path.startsWith("->")) {
        QVERIFY(QFile::link(path.mid(2), dir.filePath("usb-FTDI_FT232R_USB_UART-if00-port0")));
        path = dir.filePath("usb-FTDI_FT232R_USB_UART-if00-port0");
    }
    struct stat node {};
    QVERIFY(stat(QFile::encodeName(path).constData(), &node) == 0);
    QVERIFY(TermiosLine::MayOpen(node, PortOrigin::User));
    QCOMPARE(TermiosLine::MayOpen(node, PortOrigin::OwnSettingsFile), own);
    QCOMPARE(TermiosLine::MayOpen(node, PortOrigin::SharedSettingsFile), shared);
}

void TestSerialPort::readTimeouts_data() {
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("dueMs");
    const TComTimeouts timeouts;
    // Silent line: the total time-out, per character and constant.
    QTest::newRow("silent") << QByteArray() << 2 << QByteArray()
                            << 2 * timeouts.ReadTotalMultiplier + timeouts.ReadTotalConstant;
    // One character, then silence: the interval ends the read after it.
    QTest::newRow("one of two") << QByteArray("0") << 2 << QByteArray("0")
                                << timeouts.ReadInterval;
    QTest::newRow("complete") << QByteArray("09") << 2 << QByteArray("09") << 0;
    QTest::newRow("nothing asked") << QByteArray() << 0 << QByteArray() << 0;
}

void TestSerialPort::readTimeouts() {
    QFETCH(QByteArray, sent);
    QFETCH(int, count);
    QFETCH(QByteArray, expected);
    QFETCH(int, dueMs);
    PtyPeer peer;
    TComPort port;
    port.SetPort(peer.Path());
    port.Open();
    QElapsedTimer clock;
    clock.start();
    peer.Send(sent);
    QByteArray text("stale");
    port.ReadStr(text, count);
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(text, expected);
    // Never before its time-out; after it, only the wake-up of a busy machine, far below the
    // whole time-out that a read waiting once too often would add.
    QVERIFY2(elapsed >= dueMs && elapsed < dueMs + TComTimeouts{}.ReadInterval / 2,
             qPrintable(QString::number(elapsed)));
}

void TestSerialPort::waitingCharactersComeFirst() {
    PtyPeer peer;
    TComPort port;
    port.SetPort(peer.Path());
    port.Open();
    peer.Send("0102030");
    QTRY_COMPARE(port.InputCount(), 7);
    QByteArray text;
    port.ReadStr(text, 2);
    QCOMPARE(text, QByteArray("01"));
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
    QTest::newRow("folder") << "folder" << ENOTTY;
    QTest::newRow("/dev/null") << "null" << ENOTTY;
}

void TestSerialPort::openFailures() {
    QFETCH(QString, kind);
    QFETCH(int, errorNumber);
    QTemporaryDir dir;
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
    // At once, not after a time-out (nor blocked on a FIFO's other end).
    QVERIFY(clock.elapsed() < TComTimeouts{}.ReadInterval / 2);
    QVERIFY(!port.Connected());
    QVERIFY(!port.Signal(TComSignal::lsConn));
}

void TestSerialPort::deviceWithoutPermission() {
    // As for an operator outside the group that owns the serial ports. Root may open anything,
    // so the test drops to an unprivileged user for the attempt.
    PtyPeer peer;
    QCOMPARE(chmod(peer.Path().toLocal8Bit().constData(), 0), 0);
    TComPort port;
    port.SetPort(peer.Path());
    const bool root = geteuid() == 0;
    if (root)
        QCOMPARE(seteuid(65534), 0);
    const QString message = OpenError(port);
    if (root)
        QCOMPARE(seteuid(0), 0);
    QCOMPARE(message, QString("Unable to open com port (win error code: %1)").arg(EACCES));
    QVERIFY(!port.Connected());
}

void TestSerialPort::secondOpenerIsRefusedUntilClose() {
    PtyPeer peer;
    TComPort first, second;
    first.SetPort(peer.Path());
    second.SetPort(peer.Path());
    first.Open();
    QCOMPARE(OpenError(second), QString("Unable to open com port (win error code: %1)").arg(EBUSY));
    QVERIFY(!second.Connected());
    first.Close();
    QCOMPARE(OpenError(second), QString());
    QVERIFY(second.Connected());
}

void TestSerialPort::closeDiscardsUnreadCharacters() {
    PtyPeer peer;
    TComPort port;
    port.SetPort(peer.Path());
    port.Open();
    peer.Send("AB");
    QTRY_COMPARE(port.InputCount(), 2);
    port.Close();
    port.Open();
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
    // At once: a hung-up line is not waited on until the read's time-out.
    QVERIFY(clock.elapsed() < TComTimeouts{}.ReadInterval / 2);

    // The port stays open on the dead device without the event thread spinning.
    const qint64 before = CpuMs();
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
    QVERIFY(message.startsWith("ClearCommError function failed (win error code: "));
}

void TestSerialPort::everyRateOfTheListApplies() {
    PtyPeer peer;
    TComPort port;
    port.SetPort(peer.Path());
    port.Open();
    TComSettings settings = port.Settings();
    for (int rate = 1; rate < BaudRateNames().size(); ++rate) {
        settings.BaudRate = static_cast<TBaudRate>(rate);
        port.SetSettings(settings);
    }
    settings.BaudRate = TBaudRate::brCustom;
    settings.CustomBaudRate = 12345;
    port.SetSettings(settings);
    port.WriteStr("09");
    QCOMPARE(peer.Receive(), QByteArray("09"));
}

void TestSerialPort::watcherThatCannotStartLeavesThePortClosed() {
    PtyPeer peer;
    TComPort port;
    QSignalSpy changed(&port, &TComPort::SignalsChanged);
    port.SetPort(peer.Path());
    QString message;
    {
        // Room for the device, none for the watcher's wake-up descriptor.
        DescriptorLimit limit(1);
        message = OpenError(port);
    }
    QCOMPARE(message, QString("Unable to open com port (win error code: %1)").arg(EMFILE));
    QVERIFY(!port.Connected());
    QVERIFY(!port.Signal(TComSignal::lsConn));
    QVERIFY(changed.isEmpty()); // no indicator told of a connection that never was
    // The device was released: the next attempt, with room, opens it and works.
    QCOMPARE(OpenError(port), QString());
    QVERIFY(!changed.isEmpty());
    QVERIFY(port.Signal(TComSignal::lsConn));
    port.WriteStr("09");
    QCOMPARE(peer.Receive(), QByteArray("09"));
}

void TestSerialPort::readFaults_data() {
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("revents");
    QTest::addColumn<int>("fault");
    QTest::newRow("silent line") << -1 << EAGAIN << 0 << 0;
    QTest::newRow("interrupted") << -1 << EINTR << int(POLLERR) << 0;
    QTest::newRow("end of file") << 0 << 0 << int(POLLIN) << EIO;
    QTest::newRow("device error") << -1 << EIO << 0 << EIO;
    QTest::newRow("poll error, read would block") << -1 << EAGAIN << int(POLLERR) << EIO;
    QTest::newRow("hang-up, read would block") << -1 << EAGAIN << int(POLLHUP) << EIO;
    QTest::newRow("data and error, read would block")
        << -1 << EAGAIN << int(POLLIN | POLLERR) << EIO;
    QTest::newRow("closed descriptor") << -1 << EAGAIN << int(POLLNVAL) << EBADF;
}

// A device that keeps poll() reporting an error while read() says "try again" is not seen on
// pseudo-terminals (a lost master gives POLLHUP with an end of file), so the decision is tested
// on its own: it must end the read instead of waiting on to the deadline.
void TestSerialPort::readFaults() {
    QFETCH(int, result);
    QFETCH(int, error);
    QFETCH(int, revents);
    QFETCH(int, fault);
    QCOMPARE(TermiosLine::ReadFault(result, error, static_cast<short>(revents)), fault);
}

void TestSerialPort::parityErrorsAreNotReplaced_data() {
    QTest::addColumn<int>("parity");
    for (int parity = 0; parity < ParityNames().size(); ++parity)
        QTest::newRow(qPrintable(ParityNames().at(parity))) << parity;
}

// A pseudo-terminal has no parity bit to get wrong, so the line's input modes are checked:
// with the parity check, PARMRK or IGNPAR, the line discipline would drop a faulty byte, mark
// it with extra bytes or put a NUL in its place.
void TestSerialPort::parityErrorsAreNotReplaced() {
    QFETCH(int, parity);
    PtyPeer peer;
    TComSettings settings;
    settings.Parity = static_cast<TParityBits>(parity);
    TermiosLine line(peer.Path(), settings);
    termios tio{};
    QCOMPARE(tcgetattr(line.Fd(), &tio), 0);
    QCOMPARE(tio.c_iflag & (INPCK | IGNPAR | PARMRK | ISTRIP | IGNBRK | BRKINT), tcflag_t(0));

    // NUL, 0xFF and the bytes beside them arrive as they were sent, counted as they are.
    const QByteArray sent("\x00\xFF\xFF\x00\x00\x7F\x80", 7);
    peer.Send(sent);
    QTRY_COMPARE(line.InputCount(), sent.size());
    QCOMPARE(line.Read(sent.size(), settings.Timeouts, -1, {}), sent);
}

void TestSerialPort::framesTheChipCannotSendAreRefused_data() {
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<uint>("frame"); // the line's character size and CSTOPB afterwards
    // A pseudo-terminal keeps 8 data bits whatever it is asked: of a frame, it shows the stop
    // bits. The start's frame, 1 stop bit, stays when one is refused.
    const uint kept = CS8;
    for (int data = 0; data < DataBitsNames().size(); ++data)
        for (int stop = 0; stop < StopBitsNames().size(); ++stop) {
            const QString data_ = DataBitsNames().at(data), stop_ = StopBitsNames().at(stop);
            const bool valid = stop_ == "1" || (stop_ == "1.5") == (data_ == "5");
            // 1.5 stop bits are the driver's CSTOPB with 5 data bits.
            const uint frame = CS8 | (stop_ == "1" ? 0 : CSTOPB);
            QTest::addRow("%s data bits, %s stop bits", qPrintable(data_), qPrintable(stop_))
                << data << stop << valid << (valid ? frame : kept);
        }
}

// The driver would send 2 stop bits for 1.5 with 6 to 8 data bits, and 1.5 for 2 with 5: the
// frame is refused instead, on opening and on an open port, which keeps its line and settings.
void TestSerialPort::framesTheChipCannotSendAreRefused() {
    QFETCH(int, dataBits);
    QFETCH(int, stopBits);
    QFETCH(bool, valid);
    QFETCH(uint, frame);
    const QString refused("SetCommState function failed (win error code: 87)");
    PtyPeer peer;
    TComPort port;
    port.SetPort(peer.Path());
    TComSettings requested = port.Settings();
    requested.DataBits = static_cast<TDataBits>(dataBits);
    requested.StopBits = static_cast<TStopBits>(stopBits);
    port.SetSettings(requested);
    QString message;
    try {
        port.Open();
    } catch (const EComPort &error) {
        message = error.Message();
    }
    QCOMPARE(message, valid ? QString() : refused);
    QCOMPARE(port.Connected(), valid);

    TComSettings start;
    start.Port = peer.Path();
    port.SetSettings(start);
    port.Open();
    try {
        port.SetSettings(requested);
        message.clear();
    } catch (const EComPort &error) {
        message = error.Message();
    }
    QCOMPARE(message, valid ? QString() : refused);
    QVERIFY(port.Connected());
    termios after{};
    QCOMPARE(tcgetattr(peer.Terminal(), &after), 0);
    QCOMPARE(uint(after.c_cflag & (CSIZE | CSTOPB)), frame);
    QCOMPARE(port.Settings().DataBits, valid ? requested.DataBits : start.DataBits);
    QCOMPARE(port.Settings().StopBits, valid ? requested.StopBits : start.StopBits);
}

void TestSerialPort::lineIsReleasedAsItWasFound_data() {
    QTest::addColumn<int>("foundRate"); // 0: the pseudo-terminal's own
    QTest::addColumn<bool>("closed");   // closed, or the port destroyed while open
    QTest::newRow("closed") << 0 << true;
    QTest::newRow("destroyed while open") << 0 << false;
    QTest::newRow("found at a rate of no list") << 250000 << true;
}

// The terminal's modes and speeds belong to whoever has it next, maybe a login session: the line
// puts back what it found, a rate of no list included, and lets others open it again.
void TestSerialPort::lineIsReleasedAsItWasFound() {
    QFETCH(int, foundRate);
    QFETCH(bool, closed);
    PtyPeer peer;
    LineState before;
    QCOMPARE(GetLineState(peer.Terminal(), before), 0);
    if (foundRate)
        QCOMPARE(SetModesAndBaud(peer.Terminal(), before.modes, foundRate), 0);
    LineState found;
    QCOMPARE(GetLineState(peer.Terminal(), found), 0);
    {
        TComPort port;
        port.SetPort(peer.Path());
        TComSettings settings = port.Settings();
        settings.BaudRate = TBaudRate::br9600;
        settings.StopBits = TStopBits::sbTwoStopBits;
        settings.FlowControl.SetKind(TFlowControl::fcSoftware);
        port.SetSettings(settings);
        port.Open();
        LineState open;
        QCOMPARE(GetLineState(peer.Terminal(), open), 0);
        QCOMPARE(open.outputSpeed, 9600u);
        if (closed)
            port.Close();
    }
    LineState left;
    QCOMPARE(GetLineState(peer.Terminal(), left), 0);
    QCOMPARE(left.modes.iflag, found.modes.iflag);
    QCOMPARE(left.modes.oflag, found.modes.oflag);
    QCOMPARE(left.modes.cflag, found.modes.cflag);
    QCOMPARE(left.modes.lflag, found.modes.lflag);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(left.modes.cc), sizeof left.modes.cc),
             QByteArray(reinterpret_cast<const char *>(found.modes.cc), sizeof found.modes.cc));
    QCOMPARE(left.inputSpeed, found.inputSpeed);
    QCOMPARE(left.outputSpeed, found.outputSpeed);
    int exclusive = -1;
    QCOMPARE(ioctl(peer.Terminal(), TIOCGEXCL, &exclusive), 0);
    QCOMPARE(exclusive, 0);
}

void TestSerialPort::modemLinesOfEachFlowControl_data() {
    QTest::addColumn<TComFlowControl>("flow");
    QTest::addColumn<int>("drop");
    QTest::addColumn<int>("raise");
    const int both = TIOCM_DTR | TIOCM_RTS;
    QTest::newRow("None") << TComFlowControl{} << both << 0;
    QTest::newRow("Software") << TComFlowControl{false, false, true, true} << both << 0;
    QTest::newRow("Hardware") << TComFlowControl{true, true, false, false} << TIOCM_DTR
                              << TIOCM_RTS;
    QTest::newRow("CTS output flow only")
        << TComFlowControl{true, false, false, false} << TIOCM_DTR << TIOCM_RTS;
    QTest::newRow("RTS handshake only")
        << TComFlowControl{false, true, false, false} << TIOCM_DTR << TIOCM_RTS;
    QTest::newRow("XON/XOFF out only") << TComFlowControl{false, false, true, false} << both << 0;
}

// A pseudo-terminal has no modem lines to read back, so the lines' decision is checked: under
// the RTS/CTS handshake the kernel's serial core still obeys a TIOCMBIC of RTS, and a chip that
// drives RTS by itself does so only while RTS is raised.
void TestSerialPort::modemLinesOfEachFlowControl() {
    QFETCH(TComFlowControl, flow);
    QFETCH(int, drop);
    QFETCH(int, raise);
    const TermiosLine::ModemLines lines = TermiosLine::ModemLinesFor(flow);
    QCOMPARE(lines.drop, drop);
    QCOMPARE(lines.raise, raise);
}

// A rate that a real driver cannot give, on the port that VELANOR_REAL_PORT names (the harness of
// tests/kernel runs this in a virtual machine; a pseudo-terminal takes any rate): refused on
// opening, which leaves the port closed, and on an open port, as the Setup dialog applies it,
// which keeps the port open at its former rate.
void TestSerialPort::refusedRateIsTold() {
    const QString path = qEnvironmentVariable("VELANOR_REAL_PORT");
    const int rate = qEnvironmentVariableIntValue("VELANOR_REFUSED_RATE");
    if (path.isEmpty() || rate <= 0)
        QSKIP("VELANOR_REAL_PORT and VELANOR_REFUSED_RATE name no real port and rate");
    const QString refused("SetCommState function failed (win error code: 87)");
    TComSettings requested;
    requested.BaudRate = TBaudRate::brCustom;
    requested.CustomBaudRate = rate;
    TComPort port;
    port.SetPort(path);
    port.SetSettings(requested);
    QCOMPARE(OpenError(port), refused);
    QVERIFY(!port.Connected());

    const TComSettings start;
    port.SetSettings(start);
    port.Open();
    QString message;
    try {
        port.SetSettings(requested);
    } catch (const EComPort &error) {
        message = error.Message();
    }
    QCOMPARE(message, refused);
    QVERIFY(port.Connected());
    QCOMPARE(port.Settings().EffectiveBaudRate(), start.EffectiveBaudRate());
    const int fd = open(path.toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    termios line{};
    const bool read = tcgetattr(fd, &line) == 0;
    close(fd);
    QVERIFY(read);
    QCOMPARE(cfgetospeed(&line), speed_t(B19200)); // the settings' default rate
}

QTEST_MAIN(TestSerialPort)
#include "tst_serialport.moc"
