// Fault soak: the nine commands in random order against the simulated board, with a seeded
// mix of transmission faults, the serial layer's time-outs and the board's delays scaled down
// alike. After every exchange the trace, the status line and the module's labels must agree
// with what crossed the wire. VELANOR_SOAK_EXCHANGES (500 by default) and VELANOR_SOAK_SEED
// (random by default, always printed) choose the run; a failing seed reproduces.

#include "Bench.h"
#include "TComLed.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <random>

namespace {

constexpr int Scale = 10;                // time-outs and delays are a tenth of the real ones
constexpr int IntervalMs = 1000 / Scale; // the read interval time-out, scaled
const QString Failure = "Erreur durant la transmission.";
const QString Success = "Transmission effectuée.";

enum class Fault {
    None,
    Silent,
    OneChar,
    WrongEcho,
    ShortPayload,
    LowerCase,
    GapUnder,
    GapOver,
    Trailing,
    Garbage
};
const char *const FaultNames[] = {"none",        "silence",    "short echo", "wrong echo",
                                  "short reply", "lower case", "gap under",  "gap over",
                                  "trailing",    "garbage"};

// One command: its button, how the panel is set up, its code, and its trace slots in the
// order of the exchange, each written (true) or read (false) by the PC.
struct Step {
    QLabel *slot;
    bool written;
};
struct CommandCase {
    QByteArray code;
    QPushButton *button;
    std::vector<Step> steps; // after the code and its echo
};

// A gap this close to the interval may go either way: the two ends see the characters at
// slightly different instants.
constexpr double GapToleranceMs = 5;
// The reader counts the interval from the moment it took the first character, which a busy
// machine delays: a gap is surely over the interval only by more than that delay can be.
constexpr double LateReaderMs = IntervalMs / 2.0;
// The board's gap between two characters under the "gap over" fault: beyond the interval by more
// than a late reader can make up.
constexpr int GapOverMs = IntervalMs * 2;

// The gap between the first two characters the board sent; 0 when it sent fewer.
double EchoGapMs(const std::vector<BoardSimulator::LogEntry> &log) {
    std::vector<BoardSimulator::Clock::time_point> sent;
    for (const auto &entry : log)
        if (entry.direction == BoardSimulator::Direction::Sent)
            sent.push_back(entry.time);
    if (sent.size() < 2)
        return 0;
    return std::chrono::duration<double, std::milli>(sent[1] - sent[0]).count();
}

long ResidentKiB() {
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

QByteArray Shown(const QLabel *slot) {
    return slot->text().mid(1).toLatin1(); // the characters after "$"
}

int EnvOr(const char *name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

} // namespace

class TestSoak : public QObject {
    Q_OBJECT

private slots:
    void commandsHoldUnderFaults();

private:
    CommandCase Prepare(TForm1 &f, std::mt19937 &random);
    void Run(Bench &bench, std::mt19937 &random, int index, bool &fine);
    QString context_;
};

CommandCase TestSoak::Prepare(TForm1 &f, std::mt19937 &random) {
    const auto pick = [&](int n) { return static_cast<int>(random() % n); };
    switch (pick(9)) {
    case 0:
        f.Commandedelaturbine1->trigger();
        if (pick(2)) {
            f.RadioButton2->click();
            f.ScrollBar1->setValue(pick(f.ScrollBar1->maximum() + 1));
            return {"00", f.Button1, {{f.Label4, true}, {f.Label14, true}}};
        }
        f.RadioButton1->click(); // the panel keeps its setting when chosen again
        return {"01", f.Button1, {}};
    case 1:
        f.Mesuredelapression1->trigger();
        return {"02", f.Button2, {{f.Label4, false}, {f.Label14, false}}};
    case 2:
        f.Horlogetempsrel1->trigger();
        return {"03", f.Button3, {{f.Label4, false}, {f.Label14, false}}};
    case 3:
        f.Stockageetsauvegardedesdonnes1->trigger();
        f.ScrollBar2->setValue(pick(f.ScrollBar2->maximum() + 1));
        if (pick(2)) {
            f.RadioButton6->click();
            f.ScrollBar3->setValue(pick(256));
            return {"05", f.Button4, {{f.Label4, true}, {f.Label14, true}, {f.Label15, true}}};
        }
        f.RadioButton7->click();
        return {"04", f.Button4, {{f.Label4, true}, {f.Label14, true}, {f.Label15, false}}};
    case 4:
        f.Liaisoninfrarouge1->trigger();
        f.ScrollBar4->setValue(pick(256));
        return {"06", f.Button5, {{f.Label4, true}}};
    case 5:
        f.Alimentation1->trigger();
        f.ScrollBar5->setValue(pick(256));
        return {"07", f.Button6, {{f.Label4, true}}};
    case 6: {
        CommandCase slaves{"08", f.Button9, {}};
        for (QLabel *slot : {f.Label4, f.Label14, f.Label15, f.Label7, f.Label16, f.Label27})
            slaves.steps.push_back({slot, false});
        return slaves;
    }
    case 7:
        f.Liaisoninfrarouge2->trigger();
        return {"0", f.Button13, {}};
    default:
        return {"09", f.Button11, {}};
    }
}

#define SOAK_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            qWarning("%s: %s (trace %s %s, board got \"%s\", sent \"%s\")", qPrintable(context_),  \
                     #condition, qPrintable(f.Label2->text()), qPrintable(f.Label3->text()),       \
                     board.received().c_str(), board.sent().c_str());                              \
            fine = false;                                                                          \
            return;                                                                                \
        }                                                                                          \
    } while (false)

void TestSoak::Run(Bench &bench, std::mt19937 &random, int index, bool &fine) {
    TForm1 &f = *bench.form;
    BoardSimulator &board = bench.board;
    const CommandCase command = Prepare(f, random);
    const bool fetch = command.code.size() == 1;
    const auto fault = random() % 10 < 6 ? Fault::None : static_cast<Fault>(1 + random() % 9);
    BoardFaults faults;
    faults.once = true;
    switch (fault) {
    case Fault::None:
        break;
    case Fault::Silent:
        faults.silent = true;
        break;
    case Fault::OneChar:
        faults.oneCharEcho = true;
        break;
    case Fault::WrongEcho:
        faults.wrongEcho = "0A";
        break;
    case Fault::ShortPayload:
        faults.shortPayload = random() % 6;
        break;
    case Fault::LowerCase:
        faults.lowerCase = true;
        break;
    case Fault::GapUnder:
        faults.charDelayMs = IntervalMs * 9 / 10;
        break;
    case Fault::GapOver:
        faults.charDelayMs = GapOverMs;
        break;
    case Fault::Trailing:
        faults.extra = "7F";
        break;
    case Fault::Garbage:
        faults.garbageBytes = 1 + random() % 8;
        break;
    }
    context_ = QString("exchange %1, command \"%2\", fault %3")
                   .arg(index)
                   .arg(QString::fromLatin1(command.code))
                   .arg(FaultNames[static_cast<int>(fault)]);
    board.setFaults(faults);
    board.clearLog();
    bench.watcher.Mark();
    command.button->click();

    // What the PC wrote and read, as its trace shows them.
    QByteArray wrote = Shown(f.Label2), read = Shown(f.Label3);
    const bool echoed = read == command.code;
    for (const Step &step : command.steps) {
        if (!echoed) {
            SOAK_CHECK(step.slot->isHidden());
            continue;
        }
        SOAK_CHECK(!step.slot->isHidden());
        (step.written ? wrote : read) += Shown(step.slot);
    }
    SOAK_CHECK(f.Label2->text() == "$" + QString::fromLatin1(command.code));
    SOAK_CHECK(!f.Label3->isHidden());
    // The board saw exactly what the trace says was written, and the reads took, in order, a
    // prefix of what it sent.
    SOAK_CHECK(board.waitReceived(wrote.size(), 2000));
    SOAK_CHECK(QByteArray::fromStdString(board.received()) == wrote);
    SOAK_CHECK(QByteArray::fromStdString(board.sent()).startsWith(read));

    // A failure is reported exactly when the echo check fails; the fetch has no echo check.
    const bool failed = !fetch && !echoed;
    SOAK_CHECK(bench.watcher.boxes.size() == (failed ? 1 : 0));
    if (fetch)
        SOAK_CHECK(f.Label17->isHidden());
    else
        SOAK_CHECK(f.Label17->text() == (failed ? Failure : Success) && !f.Label17->isHidden());
    SOAK_CHECK(TransmissionError == (failed ? 1 : 0) || fetch);
    if (fault == Fault::None || fault == Fault::LowerCase || fault == Fault::ShortPayload ||
        fault == Fault::Trailing)
        SOAK_CHECK(fetch || echoed);
    if (fault == Fault::Silent || fault == Fault::OneChar || fault == Fault::WrongEcho)
        SOAK_CHECK(fetch || !echoed);
    if (fault == Fault::GapUnder || fault == Fault::GapOver) {
        // Judged on the gap that the wire saw, as a loaded machine may stretch the board's.
        board.waitSent(2, 3 * IntervalMs); // the second character may come after the cut
        const double gap = EchoGapMs(board.log());
        if (gap < IntervalMs - GapToleranceMs)
            SOAK_CHECK(fetch || echoed);
        if (gap > IntervalMs + LateReaderMs)
            SOAK_CHECK(fetch || !echoed);
    }

    // The module's own lines show the bytes as the trace does.
    if (echoed && command.code == "02") {
        SOAK_CHECK(f.Label20->text() == "Ronflement : " + QString::fromLatin1(Shown(f.Label4)));
        SOAK_CHECK(f.Label19->text() == "Pression : " + QString::fromLatin1(Shown(f.Label14)));
    }
    if (echoed && command.code == "03")
        SOAK_CHECK(f.Label19->text() == "Il est " + QString::fromLatin1(Shown(f.Label4)) + " : " +
                                            QString::fromLatin1(Shown(f.Label14)));
    if (echoed && command.code == "08") {
        const QLabel *lines[] = {f.Label21, f.Label22, f.Label23, f.Label24, f.Label25, f.Label26};
        const QLabel *trace[] = {f.Label4, f.Label14, f.Label15, f.Label7, f.Label16, f.Label27};
        for (int n = 0; n < 6; ++n)
            SOAK_CHECK(lines[n]->text() == QString("l'esclave %1 : ").arg(n + 1) +
                                               QString::fromLatin1(Shown(trace[n])));
    }

    // Once the board has fallen silent, longer than its longest gap, "Vider le tampon de
    // réception" clears the way: a fault-free exchange after it must succeed.
    if (fault != Fault::None || !echoed) {
        for (std::size_t sent = SIZE_MAX; sent != board.sent().size();) {
            sent = board.sent().size();
            QTest::qWait(GapOverMs + IntervalMs / 2);
        }
        f.Button10->click();
        SOAK_CHECK(f.ComPort1->InputCount() == 0);
    }
    f.Button12->click(); // "Temps": the lockout is not under test here
}

void TestSoak::commandsHoldUnderFaults() {
    const int exchanges = EnvOr("VELANOR_SOAK_EXCHANGES", 500);
    const unsigned seed =
        static_cast<unsigned>(EnvOr("VELANOR_SOAK_SEED", int(std::random_device{}() & 0x7FFFFFFF)));
    qInfo("soak: %d exchanges, seed %u (VELANOR_SOAK_SEED=%u reproduces the run)", exchanges, seed,
          seed);
    std::mt19937 random(seed);
    Bench bench;
    TComTimeouts timeouts;
    timeouts.ReadInterval = IntervalMs;
    timeouts.ReadTotalMultiplier = timeouts.ReadTotalConstant = IntervalMs;
    timeouts.WriteTotalMultiplier = timeouts.WriteTotalConstant = IntervalMs;
    bench.form->ComPort1->SetTimeouts(timeouts);
    bench.board.setOperandTimeoutMs(IntervalMs);
    bench.board.setFetchWindowMs(100 / Scale);
    bench.Connect();
    QVERIFY(bench.form->ComLed1->Lit());

    QElapsedTimer clock;
    clock.start();
    long startKiB = 0;
    int faulty = 0, failed = 0;
    for (int index = 0; index < exchanges; ++index) {
        if (index == std::min(50, exchanges / 10))
            startKiB = ResidentKiB(); // after the first allocations have settled
        bool fine = true;
        Run(bench, random, index, fine);
        QVERIFY2(fine, qPrintable(QString("seed %1, %2").arg(seed).arg(context_)));
        faulty += !context_.endsWith("none");
        failed += TransmissionError;
    }
    const long growthKiB = ResidentKiB() - startKiB;
    qInfo("soak: %d exchanges (%d with a fault, %d reported failed) in %.1f s; resident memory "
          "grew by %ld KiB",
          exchanges, faulty, failed, clock.elapsed() / 1000.0, growthKiB);
#ifndef __SANITIZE_ADDRESS__ // AddressSanitizer keeps freed memory in quarantine
    QVERIFY2(growthKiB < 1024, "resident memory grew by 1 MiB or more");
#endif
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
