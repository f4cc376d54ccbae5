#include "Conformance.h"

#include "Console.h"
#include "ExchangeText.h"
#include "MeasuringLine.h"
#include "Printable.h"
#include "Session.h"

#include <algorithm>
#include <optional>

namespace {

// Characters that come this soon after the exchange were sent with it; later ones are late.
constexpr qint64 ExtraWindowMs = 100;
// How long the board is watched after an exchange: the lockout, in which it is to finish.
constexpr qint64 WatchMs = 1000;
// A board out of step, waiting for operands that never came, takes each echo test's code for
// two operand digits: three echo tests fill the longest payload.
constexpr int ResyncTries = 3;
// The longest wait for a silent line before an echo test.
constexpr qint64 LongestWaitOutMs = 5000;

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
};

bool IsUpperHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

class Conformance {
public:
    Conformance(Session &session, const CliOptions &options)
        : session_(session), options_(options), line_(session.Port()) {}
    int Run();

private:
    QList<Trial> Trials() const;
    Row Try(const Trial &trial);
    bool Resync();
    void WaitOut();
    int Stopped() const { return session_.Signals().Received(); }
    void CheckEcho(const Exchange &exchange, const TransactionOutcome &outcome, Row &row) const;
    void CheckReplies(const TransactionOutcome &outcome, int expected, Row &row) const;
    void CheckTimes(Row &row) const;
    void CheckLeftovers(qint64 endMs, Row &row);
    void PrintHeader() const;
    void Print(const Row &row) const;

    Session &session_;
    const CliOptions &options_;
    MeasuringLine line_;
};

// Each row is printed as its trial ends. After a trial at fault the board is brought back to
// a known state, so that the next row names only its own exchange's faults.
int Conformance::Run() {
    PrintHeader();
    QList<Trial> trials = Trials();
    bool conforms = true;
    for (qsizetype i = 0; i < trials.size() && !Stopped(); ++i) {
        Row row = Try(trials.at(i));
        if (!row.faults.isEmpty() && !Stopped() && !Resync())
            row.faults << QStringLiteral("pas revenue en phase (écho de contrôle)");
        Print(row);
        conforms = conforms && row.faults.isEmpty();
        // The store is written only where asked, with the byte that is there already.
        if (trials.at(i).id == ExchangeId::StorageRead && row.faults.isEmpty() &&
            options_.storeAddress) {
            const int address = *options_.storeAddress;
            const QString stored = row.received.section(QLatin1Char(' '), -1);
            trials << Trial{QStringLiteral("sauvegarder %1 $%2").arg(address).arg(stored),
                            ExchangeId::StorageSave,
                            {address / 256, address % 256, stored.toInt(nullptr, 16)}};
        }
    }
    if (const int signal = Stopped()) {
        ::Print(stdout,
                QStringLiteral("Essai interrompu par le signal %1 : pas de verdict.\n").arg(signal));
        return 128 + signal;
    }
    ::Print(stdout, conforms ? QStringLiteral("La carte est conforme.\n")
                             : QStringLiteral("La carte n'est pas conforme.\n"));
    return conforms ? 0 : 1;
}

// Waits out the line, then checks that the board answers an echo test in step: two characters
// in time, whatever they are, so that a board that always answers wrong is not waited for.
bool Conformance::Resync() {
    for (int attempt = 0; attempt < ResyncTries && !Stopped(); ++attempt) {
        WaitOut();
        line_.Clear();
        session_.Run(ExchangeId::EchoTest, {}, &line_);
        if (line_.Reads().value(0).charMs.size() == 2)
            return true;
    }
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
    if (exchange.frame == Exchange::Frame::Command)
        CheckEcho(exchange, outcome, row);
    if (outcome.status == TransactionOutcome::Status::Done) {
        const int expected =
            exchange.frame == Exchange::Frame::Request ? 1 : exchange.Count(Exchange::Byte::Read);
        CheckReplies(outcome, expected, row);
    }
    CheckTimes(row);
    CheckLeftovers(endMs, row);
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

// What comes after the exchange: sent with it (extra) or after it (late).
void Conformance::CheckLeftovers(qint64 endMs, Row &row) {
    QList<qint64> times;
    const QByteArray left = line_.Leftovers(WatchMs, times);
    const auto extra = std::count_if(times.begin(), times.end(),
                                     [&](qint64 t) { return t - endMs <= ExtraWindowMs; });
    if (extra > 0)
        row.faults << QStringLiteral("%1 caractère(s) en trop").arg(extra);
    if (times.size() > extra)
        row.faults << QStringLiteral("%1 caractère(s) tardif(s)").arg(times.size() - extra);
    if (!left.isEmpty())
        row.received += QStringLiteral(" + %1").arg(QString::fromLatin1(Printable(left)));
}

namespace Columns {
constexpr int Name = 22;
constexpr int Sent = 12;
constexpr int Echo = 9;
constexpr int Gap = 10;
constexpr int Read = 12;
constexpr int Received = 24;
// Where the result starts: the columns before it, each followed by a blank.
constexpr int Result = Name + Sent + Echo + Gap + Read + Received + 6;
} // namespace Columns

void Conformance::PrintHeader() const {
    ::Print(stdout, QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                        .arg(QStringLiteral("Échange"), -Columns::Name)
                        .arg(QStringLiteral("Envoyé"), -Columns::Sent)
                        .arg(QStringLiteral("Écho"), Columns::Echo)
                        .arg(QStringLiteral("Écart max"), Columns::Gap)
                        .arg(QStringLiteral("Lecture max"), Columns::Read)
                        .arg(QStringLiteral("Reçu"), -Columns::Received)
                        .arg(QStringLiteral("Résultat")));
}

// A time in milliseconds; "expiré" for a read that timed out with nothing, "-" for none.
void Conformance::Print(const Row &row) const {
    const auto ms = [](qint64 value, bool timedOut) {
        if (timedOut && value < 0)
            return QStringLiteral("expiré");
        return value < 0 ? QStringLiteral("-") : QStringLiteral("%1 ms").arg(value);
    };
    QString line =
        QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(row.name, -Columns::Name)
            .arg(row.sent, -Columns::Sent)
            .arg(ms(row.echoMs, row.echoTimedOut), Columns::Echo)
            .arg(ms(row.gapMs, false), Columns::Gap)
            .arg(row.readTimedOut ? QStringLiteral("expiré") : ms(row.readMs, false), Columns::Read)
            .arg(row.received, -Columns::Received);
    // What is wider than its column pushes the result to a line of its own, in its column.
    if (line.size() >= Columns::Result)
        line += QLatin1Char('\n') + QString(Columns::Result, QLatin1Char(' '));
    else
        line = line.leftJustified(Columns::Result);
    ::Print(stdout, line +
                        (row.faults.isEmpty() ? QStringLiteral("conforme")
                                              : row.faults.join(QStringLiteral(" ; "))) +
                        QLatin1Char('\n'));
}

} // namespace

int RunConformance(Session &session, const CliOptions &options) {
    return Conformance(session, options).Run();
}
