#include "Conformance.h"

#include "Console.h"
#include "ExchangeText.h"
#include "MeasuringLine.h"
#include "Session.h"

#include <QTextStream>
#include <algorithm>
#include <optional>

namespace {

// Characters that come this soon after the exchange were sent with it; later ones are late.
constexpr qint64 ExtraWindowMs = 100;
// How long the board is watched after an exchange: the lockout, in which it is to finish.
constexpr qint64 WatchMs = 1000;

struct Trial {
    QString name;
    ExchangeId id;
    QList<int> arguments;
};

struct Row {
    QString name;
    QString sent;
    QString received;
    qint64 echoMs = -1;
    qint64 gapMs = 0;
    qint64 readMs = 0;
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
    void CheckEcho(const Exchange &exchange, const TransactionOutcome &outcome, Row &row) const;
    void CheckReplies(const TransactionOutcome &outcome, int expected, Row &row) const;
    void CheckTimes(Row &row) const;
    void CheckLeftovers(qint64 endMs, Row &row);
    void Print(const QList<Row> &rows) const;

    Session &session_;
    const CliOptions &options_;
    MeasuringLine line_;
};

int Conformance::Run() {
    QList<Row> rows;
    std::optional<QByteArray> stored;
    for (const Trial &trial : Trials()) {
        if (session_.Signals().Received())
            break;
        rows << Try(trial);
        if (trial.id == ExchangeId::StorageRead && rows.last().faults.isEmpty())
            stored = rows.last().received.section(QLatin1Char(' '), -1).toLatin1();
    }
    // The store is written only where asked, with the byte that is there already.
    if (options_.storeAddress && stored && !session_.Signals().Received()) {
        const int address = *options_.storeAddress;
        rows << Try(
            {QStringLiteral("sauvegarder %1 $%2").arg(address).arg(QString::fromLatin1(*stored)),
             ExchangeId::StorageSave,
             {address / 256, address % 256, stored->toInt(nullptr, 16)}});
    }
    Print(rows);
    const bool conforms =
        std::all_of(rows.begin(), rows.end(), [](const Row &row) { return row.faults.isEmpty(); });
    ::Print(stdout, conforms ? QStringLiteral("La carte est conforme.\n")
                             : QStringLiteral("La carte n'est pas conforme.\n"));
    if (const int signal = session_.Signals().Received())
        return 128 + signal;
    return conforms ? 0 : 1;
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
        row.faults << QStringLiteral("mauvais écho « %1 »").arg(QString::fromLatin1(echo));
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
        row.received += QStringLiteral(" + %1").arg(QString::fromLatin1(left));
}

void Conformance::Print(const QList<Row> &rows) const {
    QString text;
    QTextStream out(&text);
    const auto ms = [](qint64 value) {
        return value < 0 ? QStringLiteral("-") : QStringLiteral("%1 ms").arg(value);
    };
    out << QStringLiteral("%1 %2 %3 %4 %5 %6  %7\n")
               .arg(QStringLiteral("Échange"), -20)
               .arg(QStringLiteral("Envoyé"), -10)
               .arg(QStringLiteral("Reçu"), -22)
               .arg(QStringLiteral("Écho"), 8)
               .arg(QStringLiteral("Écart max"), 10)
               .arg(QStringLiteral("Lecture max"), 11)
               .arg(QStringLiteral("Résultat"));
    for (const Row &row : rows)
        out << QStringLiteral("%1 %2 %3 %4 %5 %6  %7\n")
                   .arg(row.name, -20)
                   .arg(row.sent, -10)
                   .arg(row.received, -22)
                   .arg(ms(row.echoMs), 8)
                   .arg(ms(row.gapMs), 10)
                   .arg(ms(row.readMs), 11)
                   .arg(row.faults.isEmpty() ? QStringLiteral("conforme")
                                             : row.faults.join(QStringLiteral(" ; ")));
    out.flush();
    ::Print(stdout, text);
}

} // namespace

int RunConformance(Session &session, const CliOptions &options) {
    return Conformance(session, options).Run();
}
