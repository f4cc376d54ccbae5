#include "Conformance.h"

#include "Console.h"
#include "ExchangeText.h"
#include "ExitStatus.h"
#include "Lockout.h"
#include "MeasuringLine.h"
#include "Printable.h"
#include "Session.h"

#include <algorithm>
#include <optional>

namespace {

// Characters that come this soon after the exchange were sent with it; later ones are late.
constexpr qint64 ExtraWindowMs = 100;
// How long the board is watched after an exchange: the lockout, in which it is to finish.
constexpr qint64 WatchMs = LockoutPeriod.count();
// A board out of step, waiting for operands that never came, takes each echo test's code for
// two operand digits: three echo tests fill the longest payload.
constexpr int ResyncTries = 3;
// The longest wait for a silent line before an echo test.
constexpr qint64 LongestWaitOutMs = 5000;
// The characters of a board that goes on sending shown in a fault, the first ones.
constexpr qsizetype ShownLeftovers = 40;

struct Trial {
    QString name;
    ExchangeId id;
    QList<int> arguments;
};

struct Row {
    QString name;
    QString sent;
    QString received;
    qint64 echoMs = -1; // -1: no character
    qint64 gapMs = -1;  // -1: fewer than two characters in a read
    qint64 readMs = -1;
    bool echoTimedOut = false;
    bool readTimedOut = false;
    QStringList faults;
    QStringList notes; // what cut the trial short: no fault of the board
};

bool IsUpperHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

class Conformance {
public:
    Conformance(Session &session, const CliOptions &options)
        : session_(session), options_(options), line_(session.Port(), session.Signals()) {}
    int Run();

private:
    QList<Trial> Trials() const;
    Row Try(const Trial &trial);
    bool Resync(Row &row);
    void WaitOut();
    int Stopped() const { return session_.Signals().Received(); }
    QString Interrupted(const QString &what) const;
    int OutOfStep(const Row &row) const;
    void CheckEcho(const Exchange &exchange, const TransactionOutcome &outcome, Row &row) const;
    void CheckReplies(const TransactionOutcome &outcome, int expected, Row &row) const;
    void CheckTimes(Row &row) const;
    void CheckLeftovers(qint64 endMs, Row &row);
    void PrintHeader() const;
    void Print(const Row &row) const;
    static QStringList Wrapped(const QString &text);

    Session &session_;
    const CliOptions &options_;
    MeasuringLine line_;
};

// Each row is printed as its trial ends. After a trial at fault the board is brought back to
// a known state, so that the next row names only its own exchange's faults; a board that cannot
// be ends the run. Nothing starts after a stop signal, not even once the board is free.
int Conformance::Run() {
    PrintHeader();
    QList<Trial> trials = Trials();
    bool conforms = true;
    for (qsizetype i = 0; i < trials.size(); ++i) {
        session_.WaitForBoard();
        if (Stopped())
            break;
        Row row = Try(trials.at(i));
        const bool inStep = row.faults.isEmpty() || Stopped() || Resync(row);
        Print(row);
        conforms = conforms && row.faults.isEmpty();
        if (!inStep)
            return OutOfStep(row);
        // The store is written only where asked, with the byte that is there already.
        if (trials.at(i).id == ExchangeId::StorageRead && row.faults.isEmpty() &&
            row.notes.isEmpty() && options_.storeAddress) {
            const int address = *options_.storeAddress;
            const QString stored = row.received.section(QLatin1Char(' '), -1);
            trials << Trial{QStringLiteral("sauvegarder %1 $%2").arg(address).arg(stored),
                            ExchangeId::StorageSave,
                            {address / 256, address % 256, stored.toInt(nullptr, 16)}};
        }
    }
    if (const int signal = Stopped()) {
        ::Print(
            stdout,
            QStringLiteral("Essai interrompu par le signal %1 : pas de verdict.\n").arg(signal));
        return SignalCode(signal);
    }
    ::Print(stdout, conforms ? QStringLiteral("La carte est conforme.\n")
                             : QStringLiteral("La carte n'est pas conforme.\n"));
    return Code(conforms ? ExitStatus::Done : ExitStatus::TransmissionFailed);
}

// Every later trial would only wait out the board's time-outs, and find nothing of its own.
int Conformance::OutOfStep(const Row &row) const {
    ::Print(stdout,
            QStringLiteral("Essai arrêté : la carte n'est pas revenue en phase après « %1 ».\n"
                           "La carte n'est pas conforme.\n")
                .arg(row.name));
    return Code(ExitStatus::TransmissionFailed);
}

QString Conformance::Interrupted(const QString &what) const {
    return QStringLiteral("%1 par le signal %2").arg(what).arg(Stopped());
}

// Waits out the line, then checks that the board answers an echo test in step: two characters
// in time, whatever they are, so that a board that always answers wrong is not waited for. What
// the echo test brings beyond its echo (a board that always sends extra characters) belongs to
// no trial: it is waited out too. False only when the board was not brought back.
bool Conformance::Resync(Row &row) {
    WaitOut();
    for (int attempt = 0; attempt < ResyncTries && !Stopped(); ++attempt) {
        session_.WaitForBoard();
        if (Stopped())
            break;
        line_.Clear();
        session_.Run(ExchangeId::EchoTest, {}, &line_);
        const bool answered = line_.Reads().value(0).charMs.size() == 2;
        WaitOut();
        if (answered)
            return true;
    }
    if (Stopped()) {
        row.notes << Interrupted(QStringLiteral("remise en phase interrompue"));
        return true;
    }
    row.faults << QStringLiteral("pas revenue en phase (écho de contrôle)");
    return false;
}

// Discards what comes until the line has been silent for WatchMs.
void Conformance::WaitOut() {
    const qint64 end = line_.Now() + LongestWaitOutMs;
    QList<qint64> times;
    while (!Stopped() && line_.Now() < end && !line_.Leftovers(WatchMs, times).isEmpty()) {
    }
}

QList<Trial> Conformance::Trials() const {
    const int address = options_.storeAddress.value_or(0);
    QList<Trial> trials = {
        {QStringLiteral("echo"), ExchangeId::EchoTest, {}},
        {QStringLiteral("esclaves"), ExchangeId::Slaves, {}},
        {QStringLiteral("pression"), ExchangeId::Pressure, {}},
        {QStringLiteral("heure"), ExchangeId::Clock, {}},
        {QStringLiteral("lire %1").arg(address),
         ExchangeId::StorageRead,
         {address / 256, address % 256}},
        {QStringLiteral("infrarouge 0"), ExchangeId::InfraRed, {0}},
        {QStringLiteral("reception"), ExchangeId::Reception, {}},
        {QStringLiteral("turbine on 0"), ExchangeId::TurbineOn, {0, 0}},
        {QStringLiteral("turbine off"), ExchangeId::TurbineOff, {}},
    };
    if (options_.supply)
        trials << Trial{QStringLiteral("alimentation %1").arg(*options_.supply),
                        ExchangeId::Supply,
                        {*options_.supply}};
    return trials;
}

Row Conformance::Try(const Trial &trial) {
    const Exchange &exchange = Exchanges(trial.id);
    line_.Clear();
    Row row;
    row.name = trial.name;
    const TransactionOutcome outcome = session_.Run(trial.id, trial.arguments, &line_);
    const qint64 endMs = line_.Now();
    row.sent = ExchangeText::Bytes(outcome.written);
    row.received = ExchangeText::Bytes(outcome.received);
    // An exchange whose reads a stop signal ended is not judged: what it lacks may only be late.
    if (line_.Cut()) {
        row.notes << Interrupted(QStringLiteral("échange interrompu"));
        return row;
    }
    if (exchange.frame == Exchange::Frame::Command)
        CheckEcho(exchange, outcome, row);
    if (outcome.status == TransactionOutcome::Status::Done) {
        const int expected =
            exchange.frame == Exchange::Frame::Request ? 1 : exchange.Count(Exchange::Byte::Read);
        CheckReplies(outcome, expected, row);
    }
    CheckTimes(row);
    CheckLeftovers(endMs, row);
    if (line_.Cut())
        row.notes << Interrupted(QStringLiteral("attente des caractères en trop interrompue"));
    return row;
}

void Conformance::CheckEcho(const Exchange &exchange, const TransactionOutcome &outcome,
                            Row &row) const {
    const QByteArray echo = outcome.received.value(0);
    if (echo == exchange.code)
        return;
    if (echo.isEmpty())
        row.faults << QStringLiteral("pas d'écho");
    else if (echo.size() < exchange.code.size())
        row.faults << QStringLiteral("écho incomplet (%1 caractère)").arg(echo.size());
    else if (echo.toUpper() == exchange.code)
        row.faults << QStringLiteral("écho en minuscules");
    else
        row.faults
            << QStringLiteral("mauvais écho « %1 »").arg(QString::fromLatin1(Printable(echo)));
}

void Conformance::CheckReplies(const TransactionOutcome &outcome, int expected, Row &row) const {
    qsizetype characters = 0;
    bool lower = false;
    bool other = false;
    for (const QByteArray &reply : outcome.replies) {
        characters += reply.size();
        for (const char c : reply) {
            lower = lower || (c >= 'a' && c <= 'f');
            other = other || (!IsUpperHex(c) && !(c >= 'a' && c <= 'f'));
        }
    }
    if (characters < 2 * expected)
        row.faults << QStringLiteral("réponse courte : %1 caractère(s) sur %2")
                          .arg(characters)
                          .arg(2 * expected);
    if (lower)
        row.faults << QStringLiteral("chiffres hexadécimaux en minuscules");
    if (other)
        row.faults << QStringLiteral("caractères non hexadécimaux");
}

// Each read against the time-outs: the gap between its characters and the whole read.
void Conformance::CheckTimes(Row &row) const {
    const TComTimeouts &rules = line_.Rules();
    for (qsizetype i = 0; i < line_.Reads().size(); ++i) {
        const auto &read = line_.Reads().at(i);
        const bool timedOut = read.charMs.size() < read.asked;
        row.readTimedOut = row.readTimedOut || timedOut;
        if (i == 0)
            row.echoTimedOut = timedOut;
        if (read.charMs.isEmpty())
            continue;
        const qint64 whole = read.charMs.last() - read.startMs;
        if (i == 0)
            row.echoMs = whole;
        row.readMs = std::max(row.readMs, whole);
        for (qsizetype c = 1; c < read.charMs.size(); ++c)
            row.gapMs = std::max(row.gapMs, read.charMs.at(c) - read.charMs.at(c - 1));
    }
    if (row.gapMs > rules.ReadInterval)
        row.faults << QStringLiteral("caractères lents : écart de %1 ms > %2 ms")
                          .arg(row.gapMs)
                          .arg(rules.ReadInterval);
    const qint64 total = 2LL * rules.ReadTotalMultiplier + rules.ReadTotalConstant;
    if (row.readMs > total)
        row.faults << QStringLiteral("réponse lente : %1 ms > %2 ms").arg(row.readMs).arg(total);
}

// What comes after the exchange: sent with it (extra) or after it (late), each named with the
// characters themselves.
void Conformance::CheckLeftovers(qint64 endMs, Row &row) {
    QList<qint64> times;
    const QByteArray left = line_.Leftovers(WatchMs, times);
    const auto extra = std::count_if(times.begin(), times.end(),
                                     [&](qint64 t) { return t - endMs <= ExtraWindowMs; });
    const auto shown = [](const QByteArray &characters) {
        return QString::fromLatin1(Printable(characters.left(ShownLeftovers))) +
               (characters.size() > ShownLeftovers ? QStringLiteral("…") : QString());
    };
    if (extra > 0)
        row.faults << QStringLiteral("%1 caractère(s) en trop : %2")
                          .arg(extra)
                          .arg(shown(left.left(extra)));
    if (times.size() > extra)
        row.faults << QStringLiteral("%1 caractère(s) tardif(s) : %2")
                          .arg(times.size() - extra)
                          .arg(shown(left.mid(extra)));
}

// The table fits an 80-column console: the result column holds a word, the faults go under
// the row, and whatever is wider than its column goes under it too.
namespace Columns {
constexpr int Name = 15;
constexpr int Sent = 8;
constexpr int Time = 7; // "expiré", "1100 ms"
constexpr int Received = 20;
// Where the result starts: the columns before it, each followed by a blank, and one more
// blank so that the result stands apart from what was received.
constexpr int Result = Name + Sent + 3 * Time + Received + 7;
// One short of 80: some consoles add an empty line after a line that fills every column.
constexpr int Width = 79;
constexpr int Indent = 4;
} // namespace Columns

void Conformance::PrintHeader() const {
    const QString line = QStringLiteral("%1 %2 %3 %4 %5 %6")
                             .arg(QStringLiteral("Échange"), -Columns::Name)
                             .arg(QStringLiteral("Envoyé"), -Columns::Sent)
                             .arg(QStringLiteral("Écho"), Columns::Time)
                             .arg(QStringLiteral("Écart"), Columns::Time)
                             .arg(QStringLiteral("Lecture"), Columns::Time)
                             .arg(QStringLiteral("Reçu"));
    ::Print(stdout, line.leftJustified(Columns::Result) + QStringLiteral("Résultat\n"));
}

// A time in milliseconds; "expiré" for a read that timed out with nothing, "-" for none.
void Conformance::Print(const Row &row) const {
    const auto ms = [](qint64 value, bool timedOut) {
        if (timedOut && value < 0)
            return QStringLiteral("expiré");
        return value < 0 ? QStringLiteral("-") : QStringLiteral("%1 ms").arg(value);
    };
    QString line = QStringLiteral("%1 %2 %3 %4 %5 ")
                       .arg(row.name, -Columns::Name)
                       .arg(row.sent, -Columns::Sent)
                       .arg(ms(row.echoMs, row.echoTimedOut), Columns::Time)
                       .arg(ms(row.gapMs, false), Columns::Time)
                       .arg(row.readTimedOut ? QStringLiteral("expiré") : ms(row.readMs, false),
                            Columns::Time);
    QStringList below;
    if (line.size() + row.received.size() + 1 < Columns::Result)
        line += row.received;
    else
        below << QStringLiteral("reçu : ") + row.received;
    const qsizetype faults = row.faults.size();
    const QString result = faults > 0
                               ? QStringLiteral("%1 faute%2").arg(faults).arg(faults > 1 ? "s" : "")
                           : row.notes.isEmpty() ? QStringLiteral("conforme")
                                                 : QStringLiteral("inachevé");
    if (line.size() < Columns::Result)
        line = line.leftJustified(Columns::Result) + result;
    else
        below.prepend(result);
    QString text = line.trimmed() + QLatin1Char('\n');
    for (const QString &item : below + row.faults + row.notes)
        for (const QString &part : Wrapped(item))
            text += QString(Columns::Indent, QLatin1Char(' ')) + part + QLatin1Char('\n');
    ::Print(stdout, text);
}

// `text` in pieces that fit after the indent, cut at blanks where there are some.
QStringList Conformance::Wrapped(const QString &text) {
    constexpr qsizetype room = Columns::Width - Columns::Indent;
    QStringList parts;
    QString rest = text;
    while (rest.size() > room) {
        qsizetype cut = rest.lastIndexOf(QLatin1Char(' '), room);
        if (cut <= 0)
            cut = room;
        parts << rest.left(cut);
        rest = rest.mid(cut).trimmed();
    }
    parts << rest;
    return parts;
}

} // namespace

int RunConformance(Session &session, const CliOptions &options) {
    return Conformance(session, options).Run();
}
