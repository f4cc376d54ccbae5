// The one transaction of the window and velanor-cli on its own, against the simulated board over
// a real pseudo-terminal: what goes on the wire, what the view is told and in which order, the
// lockout, and the journal of the line.

#include "BoardSimulator.h"
#include "Exchange.h"
#include "Files.h"
#include "Journal.h"
#include "PortLine.h"
#include "Printable.h"
#include "TComPort.h"
#include "TTimer.h"
#include "Transaction.h"
#include "TransactionState.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

Q_DECLARE_METATYPE(ExchangeId)
Q_DECLARE_METATYPE(BoardFaults)
Q_DECLARE_METATYPE(TransactionOutcome::Status)

namespace {

using Status = TransactionOutcome::Status;

// Every call of the transaction, as one line each.
class RecordingView : public TransactionView {
public:
    QStringList calls;
    bool open = true;

    void Begin(const Exchange &exchange) override { calls << "Begin " + exchange.code; }
    bool PortOpen() const override { return open; }
    void Busy() override { calls << "Busy"; }
    void PortClosed() override { calls << "PortClosed"; }
    void Trace(int slot, const QByteArray &characters) override {
        calls << QStringLiteral("Trace %1 %2").arg(slot).arg(QString::fromLatin1(characters));
    }
    void Reply(int reply, const QList<QByteArray> &replies) override {
        calls << QStringLiteral("Reply %1 %2")
                     .arg(reply)
                     .arg(QString::fromLatin1(QByteArrayList(replies).join(',')));
    }
    void Report(bool failed) override { calls << (failed ? "Report true" : "Report false"); }
};

// The board, the port opened on its far end as velanor-cli opens it, the lockout's timer ending
// the lockout at its tick, and the transaction between them. Short read time-outs: a silent
// board costs a fraction of a second.
struct Bench {
    BoardSimulator board;
    TComPort port;
    PortLine line{port};
    TTimer timer{nullptr, 1000};
    RecordingView view;
    Transaction transaction{line, timer, view};

    Bench() {
        board.setFixedClock(ClockTime{13, 45});
        board.setStoreAt(0x0102, 0xAB);
        board.start();
        TComSettings settings;
        settings.Timeouts = {100, 50, 250, 1000, 1000};
        port.SetPort(QString::fromStdString(board.slavePath()));
        port.SetSettings(settings);
        port.Open();
        QObject::connect(&timer, &TTimer::OnTimer, [this] { Transaction::Tick(timer); });
        Transaction::Tick(timer); // the board is free, whatever a test before left
    }

    TransactionOutcome Run(ExchangeId id, const QList<int> &arguments = {}) {
        view.calls.clear();
        return transaction.Run(Exchanges(id), arguments);
    }

    // The board's log once it has read `written` characters, one line per run of characters
    // going the same way, as the journal writes them; of what the board sent, only the first
    // `read` characters.
    QStringList Wire(qsizetype written, qsizetype read = -1) {
        board.waitReceived(static_cast<std::size_t>(written), 2000);
        QStringList lines;
        bool fromBoard = false;
        QByteArray run;
        const auto flush = [&] {
            if (!run.isEmpty())
                lines << QString::fromLatin1((fromBoard ? "carte -> PC : \"" : "PC -> carte : \"") +
                                             Printable(run) + '"');
            run.clear();
        };
        for (const auto &entry : board.log()) {
            const bool sent = entry.direction == BoardSimulator::Direction::Sent;
            if (sent && read >= 0 && read-- == 0)
                break;
            if (sent != fromBoard)
                flush();
            fromBoard = sent;
            run += entry.ch;
        }
        flush();
        return lines;
    }

    // What the board sent that nobody has read yet, once it has sent `sent` characters in all.
    QByteArray Left(qsizetype sent) {
        if (!board.waitSent(static_cast<std::size_t>(sent), 2000))
            return "(the board sent too little)";
        QByteArray text;
        port.ReadStr(text, 1 + static_cast<int>(sent));
        return text;
    }
};

QByteArray Joined(const QList<QByteArray> &parts) {
    return QByteArrayList(parts).join();
}

// The journal's lines of traffic, without their stamps.
QStringList TrafficLines(const QString &path) {
    QStringList lines;
    for (const QByteArray &line : Contents(path).split('\n'))
        if (line.startsWith('['))
            lines << QString::fromLatin1(line.mid(line.indexOf("] ") + 2));
    return lines;
}

// No file may grow beyond its size now for the lifetime of this: a full disk for the journal.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, signal_);
    }

private:
    rlimit saved_{};
    void (*signal_)(int) = nullptr;
};

// The journal in use for the lifetime of this.
class JournalInUse {
public:
    explicit JournalInUse(const QString &path) : journal_(path, QStringLiteral("tst_transaction")) {
        TrafficJournal = &journal_;
    }
    ~JournalInUse() { TrafficJournal = nullptr; }

private:
    Journal journal_;
};

} // namespace

class TestTransaction : public QObject {
    Q_OBJECT

private slots:
    void everyExchangeOfTheTable_data();
    void everyExchangeOfTheTable();
    void boardFaults_data();
    void boardFaults();
    void lockoutAndClosedPort_data();
    void lockoutAndClosedPort();
    void journalLogsTheWire_data();
    void journalLogsTheWire();
    void journalFailureWaitsForTheExchangeToEnd_data();
    void journalFailureWaitsForTheExchangeToEnd();
};

void TestTransaction::everyExchangeOfTheTable_data() {
    QTest::addColumn<ExchangeId>("id");
    QTest::addColumn<QList<int>>("arguments");
    QTest::addColumn<QByteArrayList>("written");
    QTest::addColumn<QByteArrayList>("received");
    QTest::addColumn<QStringList>("wire");
    QTest::addColumn<QString>("calls");
    QTest::addColumn<bool>("lockout");

    const auto pc = [](const char *text) {
        return QStringLiteral("PC -> carte : \"%1\"").arg(text);
    };
    const auto board = [](const char *text) {
        return QStringLiteral("carte -> PC : \"%1\"").arg(text);
    };
    QTest::newRow("echo test") << ExchangeId::EchoTest << QList<int>{} << QByteArrayList{"09"}
                               << QByteArrayList{"09"} << QStringList{pc("09"), board("09")}
                               << "Begin 09|Trace 0 09|Trace 1 09|Report false" << true;
    QTest::newRow("turbine off") << ExchangeId::TurbineOff << QList<int>{} << QByteArrayList{"01"}
                                 << QByteArrayList{"01"} << QStringList{pc("01"), board("01")}
                                 << "Begin 01|Trace 0 01|Trace 1 01|Report false" << true;
    QTest::newRow("turbine on") << ExchangeId::TurbineOn << QList<int>{0x12, 0x34}
                                << QByteArrayList{"00", "12", "34"} << QByteArrayList{"00"}
                                << QStringList{pc("00"), board("00"), pc("1234")}
                                << "Begin 00|Trace 0 00|Trace 1 00|Trace 2 12|Trace 3 34|"
                                   "Report false"
                                << true;
    QTest::newRow("pressure") << ExchangeId::Pressure << QList<int>{} << QByteArrayList{"02"}
                              << QByteArrayList{"02", "1A", "7F"}
                              << QStringList{pc("02"), board("021A7F")}
                              << "Begin 02|Trace 0 02|Trace 1 02|Trace 2 1A|Reply 0 1A|"
                                 "Trace 3 7F|Reply 1 1A,7F|Report false"
                              << true;
    QTest::newRow("clock") << ExchangeId::Clock << QList<int>{} << QByteArrayList{"03"}
                           << QByteArrayList{"03", "13", "45"}
                           << QStringList{pc("03"), board("031345")}
                           << "Begin 03|Trace 0 03|Trace 1 03|Trace 2 13|Reply 0 13|Trace 3 45|"
                              "Reply 1 13,45|Report false"
                           << true;
    QTest::newRow("storage read") << ExchangeId::StorageRead << QList<int>{0x01, 0x02}
                                  << QByteArrayList{"04", "01", "02"} << QByteArrayList{"04", "AB"}
                                  << QStringList{pc("04"), board("04"), pc("0102"), board("AB")}
                                  << "Begin 04|Trace 0 04|Trace 1 04|Trace 2 01|Trace 3 02|"
                                     "Trace 4 AB|Reply 0 AB|Report false"
                                  << true;
    QTest::newRow("storage save") << ExchangeId::StorageSave << QList<int>{0x01, 0x02, 0xCD}
                                  << QByteArrayList{"05", "01", "02", "CD"} << QByteArrayList{"05"}
                                  << QStringList{pc("05"), board("05"), pc("0102CD")}
                                  << "Begin 05|Trace 0 05|Trace 1 05|Trace 2 01|Trace 3 02|"
                                     "Trace 4 CD|Report false"
                                  << true;
    QTest::newRow("infra-red") << ExchangeId::InfraRed << QList<int>{0x7E}
                               << QByteArrayList{"06", "7E"} << QByteArrayList{"06"}
                               << QStringList{pc("06"), board("06"), pc("7E")}
                               << "Begin 06|Trace 0 06|Trace 1 06|Trace 2 7E|Report false" << true;
    QTest::newRow("reception") << ExchangeId::Reception << QList<int>{} << QByteArrayList{"0"}
                               << QByteArrayList{"5A"} << QStringList{pc("0"), board("5A")}
                               << "Begin 0|Trace 0 0|Trace 1 5A|Reply 0 5A" << false;
    QTest::newRow("supply") << ExchangeId::Supply << QList<int>{0x42} << QByteArrayList{"07", "42"}
                            << QByteArrayList{"07"} << QStringList{pc("07"), board("07"), pc("42")}
                            << "Begin 07|Trace 0 07|Trace 1 07|Trace 2 42|Report false" << true;
    QTest::newRow("slaves") << ExchangeId::Slaves << QList<int>{} << QByteArrayList{"08"}
                            << QByteArrayList{"08", "01", "01", "00", "01", "00", "00"}
                            << QStringList{pc("08"), board("08010100010000")}
                            << "Begin 08|Trace 0 08|Trace 1 08|Trace 2 01|Reply 0 01|Trace 3 01|"
                               "Reply 1 01,01|Trace 4 00|Reply 2 01,01,00|Trace 5 01|"
                               "Reply 3 01,01,00,01|Trace 6 00|Reply 4 01,01,00,01,00|Trace 7 00|"
                               "Reply 5 01,01,00,01,00,00|Report false"
                            << true;
}

// A healthy board: each exchange as the table describes it, on the wire and in the view.
void TestTransaction::everyExchangeOfTheTable() {
    QFETCH(ExchangeId, id);
    QFETCH(QList<int>, arguments);
    QFETCH(QByteArrayList, written);
    QFETCH(QByteArrayList, received);
    QFETCH(QStringList, wire);
    QFETCH(QString, calls);
    QFETCH(bool, lockout);
    Bench bench;
    const TransactionOutcome outcome = bench.Run(id, arguments);
    QCOMPARE(outcome.status, Status::Done);
    QCOMPARE(outcome.written, written);
    QCOMPARE(outcome.received, received);
    QCOMPARE(outcome.replies, received.mid(lockout ? 1 : 0));
    QCOMPARE(bench.view.calls.join('|'), calls);
    QCOMPARE(bench.Wire(Joined(written).size()), wire);
    // A command locks the board out for its second; the infra-red fetch does not.
    QCOMPARE(bench.timer.Enabled(), lockout);
    QCOMPARE(BoardReady, lockout ? 0 : 1);
}

void TestTransaction::boardFaults_data() {
    QTest::addColumn<ExchangeId>("id");
    QTest::addColumn<QList<int>>("arguments");
    QTest::addColumn<BoardFaults>("faults");
    QTest::addColumn<Status>("status");
    QTest::addColumn<QByteArrayList>("written");
    QTest::addColumn<QByteArrayList>("received");
    QTest::addColumn<QString>("closing"); // the view's last call
    QTest::addColumn<QByteArray>("left"); // sent by the board, for the next reader

    BoardFaults silent;
    silent.silent = true;
    BoardFaults wrongEcho;
    wrongEcho.wrongEcho = "03";
    BoardFaults oneChar;
    oneChar.oneCharEcho = true;
    BoardFaults shortReply;
    shortReply.shortPayload = 3;
    BoardFaults extra;
    extra.extra = "XY";
    BoardFaults late;
    late.late = "ZZ";
    late.lateDelayMs = 200;
    BoardFaults lowerCase;
    lowerCase.lowerCase = true;

    const auto row = [](const char *name, ExchangeId id, const QList<int> &arguments,
                        const BoardFaults &faults, Status status, const QByteArrayList &written,
                        const QByteArrayList &received, const char *closing, const char *left) {
        QTest::newRow(name) << id << arguments << faults << status << written << received
                            << QString(closing) << QByteArray(left);
    };
    row("silent board", ExchangeId::Pressure, {}, silent, Status::Failed, {"02"}, {""},
        "Report true", "");
    // What follows a wrong echo is not read: it stays for whoever reads next.
    row("wrong echo", ExchangeId::Pressure, {}, wrongEcho, Status::Failed, {"02"}, {"03"},
        "Report true", "1A7F");
    // Nothing follows a wrong echo: the operands would be taken for a command.
    row("wrong echo, operands kept", ExchangeId::TurbineOn, {0x12, 0x34}, wrongEcho, Status::Failed,
        {"00"}, {"03"}, "Report true", "");
    row("half an echo", ExchangeId::StorageRead, {0x01, 0x02}, oneChar, Status::Failed, {"04"},
        {"0"}, "Report true", "");
    // The window checks the echo alone: a short reply is shown as it came.
    row("short reply", ExchangeId::Pressure, {}, shortReply, Status::Done, {"02"},
        {"02", "1A", "7"}, "Report false", "");
    row("lower-case reply", ExchangeId::StorageRead, {0x01, 0x02}, lowerCase, Status::Done,
        {"04", "01", "02"}, {"04", "ab"}, "Report false", "");
    row("extra characters", ExchangeId::Pressure, {}, extra, Status::Done, {"02"},
        {"02", "1A", "7F"}, "Report false", "XY");
    row("late characters", ExchangeId::Clock, {}, late, Status::Done, {"03"}, {"03", "13", "45"},
        "Report false", "ZZ");
    row("silent fetch", ExchangeId::Reception, {}, silent, Status::Done, {"0"}, {""}, "Reply 0 ",
        "");
    row("late after a fetch", ExchangeId::Reception, {}, late, Status::Done, {"0"}, {"5A"},
        "Reply 0 5A", "ZZ");
}

// A faulty board: the outcome and the closing report say what came, and nothing is read beyond
// the exchange's own characters.
void TestTransaction::boardFaults() {
    QFETCH(ExchangeId, id);
    QFETCH(QList<int>, arguments);
    QFETCH(BoardFaults, faults);
    QFETCH(Status, status);
    QFETCH(QByteArrayList, written);
    QFETCH(QByteArrayList, received);
    QFETCH(QString, closing);
    QFETCH(QByteArray, left);
    Bench bench;
    bench.board.setFaults(faults);
    const TransactionOutcome outcome = bench.Run(id, arguments);
    QCOMPARE(outcome.status, status);
    QCOMPARE(outcome.written, written);
    QCOMPARE(outcome.received, received);
    QCOMPARE(bench.view.calls.last(), closing);
    QVERIFY(bench.board.waitReceived(Joined(written).size(), 2000));
    QCOMPARE(QByteArray::fromStdString(bench.board.received()), Joined(written));
    QCOMPARE(bench.Left(Joined(received).size() + left.size()), left);
    QCOMPARE(QByteArray::fromStdString(bench.board.sent()), Joined(received) + left);
}

void TestTransaction::lockoutAndClosedPort_data() {
    QTest::addColumn<bool>("before"); // a pressure reading just before
    QTest::addColumn<bool>("ticked"); // the lockout's timer ticked since
    QTest::addColumn<bool>("open");
    QTest::addColumn<Status>("status");
    QTest::addColumn<QString>("calls");

    QTest::newRow("within the board's second")
        << true << false << true << Status::Busy << "Begin 02|Busy";
    QTest::newRow("after the tick") << true << true << true << Status::Done
                                    << "Begin 02|Trace 0 02|Trace 1 02|Trace 2 1A|Reply 0 1A|"
                                       "Trace 3 7F|Reply 1 1A,7F|Report false";
    QTest::newRow("closed port") << false << false << false << Status::PortClosed
                                 << "Begin 02|PortClosed";
    QTest::newRow("busy before the port check")
        << true << false << false << Status::Busy << "Begin 02|Busy";
}

// The second of two readings: refused while the board is busy or the port closed, writing
// nothing; the next exchange is understood.
void TestTransaction::lockoutAndClosedPort() {
    QFETCH(bool, before);
    QFETCH(bool, ticked);
    QFETCH(bool, open);
    QFETCH(Status, status);
    QFETCH(QString, calls);
    Bench bench;
    QByteArray wire;
    if (before) {
        QCOMPARE(bench.Run(ExchangeId::Pressure).status, Status::Done);
        wire += "02";
    }
    if (ticked) {
        QSignalSpy tick(&bench.timer, &TTimer::OnTimer);
        QVERIFY(tick.wait(3000));
        QVERIFY(!bench.timer.Enabled());
    }
    const int remaining = bench.timer.RemainingMs();
    QTest::qWait(20);
    bench.view.open = open;
    const TransactionOutcome outcome = bench.Run(ExchangeId::Pressure);
    QCOMPARE(outcome.status, status);
    // A refused exchange leaves the lockout to end when it would have.
    if (status == Status::Busy)
        QCOMPARE_LT(bench.timer.RemainingMs(), remaining);
    QCOMPARE(bench.view.calls.join('|'), calls);
    if (status == Status::Done)
        wire += "02";
    else
        QVERIFY(outcome.written.isEmpty());

    bench.view.open = true;
    Transaction::Tick(bench.timer);
    QCOMPARE(bench.Run(ExchangeId::EchoTest).status, Status::Done);
    wire += "09";
    QVERIFY(bench.board.waitReceived(wire.size(), 2000));
    QCOMPARE(QByteArray::fromStdString(bench.board.received()), wire);
}

void TestTransaction::journalLogsTheWire_data() {
    QTest::addColumn<ExchangeId>("id");
    QTest::addColumn<QList<int>>("arguments");
    QTest::addColumn<BoardFaults>("faults");

    BoardFaults none;
    BoardFaults silent;
    silent.silent = true;
    BoardFaults extra;
    extra.extra = "\r\n\"";
    QTest::newRow("pressure") << ExchangeId::Pressure << QList<int>{} << none;
    QTest::newRow("storage read") << ExchangeId::StorageRead << QList<int>{0x01, 0x02} << none;
    QTest::newRow("storage save") << ExchangeId::StorageSave << QList<int>{0xFF, 0xFF, 0xFF}
                                  << none;
    QTest::newRow("reception") << ExchangeId::Reception << QList<int>{} << none;
    QTest::newRow("silent board") << ExchangeId::Slaves << QList<int>{} << silent;
    QTest::newRow("characters never read") << ExchangeId::Clock << QList<int>{} << extra;
}

// Each character written and read, in order, in the journal as in the simulator's log; what the
// board sent and nobody read is not in the journal.
void TestTransaction::journalLogsTheWire() {
    QFETCH(ExchangeId, id);
    QFETCH(QList<int>, arguments);
    QFETCH(BoardFaults, faults);
    QTemporaryDir dir;
    const QString path = dir.filePath("journal.txt");
    Bench bench;
    bench.board.setFaults(faults);
    TransactionOutcome outcome;
    {
        JournalInUse journal(path);
        outcome = bench.Run(id, arguments);
    }
    const QStringList wire =
        bench.Wire(Joined(outcome.written).size(), Joined(outcome.received).size());
    QVERIFY(!wire.isEmpty());
    QCOMPARE(TrafficLines(path), wire);
}

void TestTransaction::journalFailureWaitsForTheExchangeToEnd_data() {
    QTest::addColumn<ExchangeId>("id");
    QTest::addColumn<QList<int>>("arguments");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("closing");

    QTest::newRow("storage save") << ExchangeId::StorageSave << QList<int>{0xFF, 0xFF, 0xFF}
                                  << QByteArray("05FFFFFF") << "Report false";
    QTest::newRow("reception") << ExchangeId::Reception << QList<int>{} << QByteArray("0")
                               << "Reply 0 5A";
}

// A journal that can take no more lines: the exchange goes on whole on the wire and is reported,
// then the failure is raised with the outcome; the board is left ready for the next command.
void TestTransaction::journalFailureWaitsForTheExchangeToEnd() {
    QFETCH(ExchangeId, id);
    QFETCH(QList<int>, arguments);
    QFETCH(QByteArray, written);
    QFETCH(QString, closing);
    QTemporaryDir dir;
    const QString path = dir.filePath("journal.txt");
    Bench bench;
    QString failure;
    TransactionOutcome outcome;
    {
        JournalInUse journal(path);
        const QByteArray opened = Contents(path);
        const FileSizeLimit full(static_cast<rlim_t>(opened.size()));
        try {
            bench.Run(id, arguments);
        } catch (const EJournalAfterExchange &error) {
            failure = error.Message();
            outcome = error.Outcome();
        }
        QCOMPARE(Contents(path), opened);
    }
    QVERIFY2(failure.startsWith("Journal "), qPrintable(failure));
    QCOMPARE(outcome.status, Status::Done);
    QCOMPARE(bench.view.calls.last(), closing);
    QCOMPARE(Joined(outcome.written), written);
    QVERIFY(bench.board.waitReceived(written.size(), 2000));
    QCOMPARE(QByteArray::fromStdString(bench.board.received()), written);

    Transaction::Tick(bench.timer);
    QCOMPARE(bench.Run(ExchangeId::EchoTest).received, QByteArrayList{"09"});
}

QTEST_GUILESS_MAIN(TestTransaction)
#include "tst_transaction.moc"
