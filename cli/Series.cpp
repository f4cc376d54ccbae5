#include "Series.h"

#include "Chart.h"
#include "Console.h"
#include "CsvDialect.h"
#include "CsvFile.h"
#include "Exception.h"
#include "ExchangeText.h"
#include "Journal.h"
#include "Session.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <limits>
#include <memory>
#include <unistd.h>
#include <utility>

namespace {

using ExchangeText::Result;

// How late after its slot an exchange may still start. At the shortest interval the lockout of
// the exchange before, which began on its own slot, ends just after the slot.
constexpr qint64 LatenessMs = 100;
// The longest single wait: Qt's timers count milliseconds in an int.
constexpr qint64 LongestWaitMs = 3600000;
// A chart that cannot be replaced is most often held for a moment by a viewer reading it: a few
// tries, short enough to end within the board's lockout that follows every exchange.
constexpr int ChartTries = 3;
constexpr qint64 ChartRetryMs = 50;

QString StatusLine(const Exchange &exchange, const TransactionOutcome &outcome) {
    if (outcome.status == TransactionOutcome::Status::Done) {
        // The infra-red fetch has no closing report; its row says what came.
        return exchange.frame == Exchange::Frame::Request
                   ? QStringLiteral("Réponse reçue.")
                   : QString::fromUtf8(WindowText::SuccessStatus);
    }
    return QString::fromUtf8(WindowText::FailureStatus);
}

// One row of the series: an exchange, or a slot in which none started.
struct Row {
    Row(qint64 slot, qint64 elapsedMs, const QDateTime &time, Result result)
        : slot(slot), elapsedMs(elapsedMs), time(time), result(result) {}

    qint64 slot = 0;
    qint64 elapsedMs = 0;
    QDateTime time;
    Result result = Result::Ok;
    QStringList values;
    QString sent;
    QString received;
    qsizetype discarded = -1; // none: no exchange
};

class Series {
public:
    Series(Session &session, const CliOptions &options);
    int Run();

private:
    bool Continues(qint64 slot) const;
    qint64 SlotMs(qint64 slot) const { return slot * options_.intervalMs; }
    void WaitUntil(qint64 elapsedMs) const;
    void Exchange(qint64 slot);
    void Skip(qint64 slot);
    QByteArray Discard();
    void Record(const Row &row);
    QStringList Header() const;
    void Draw(const Row &row);
    bool SaveChart(int tries);
    int Finished(int status);
    void Show(const ::Exchange &exchange, const TransactionOutcome &outcome, Result result);
    void Progress(const QString &last);
    void EndProgressLine();
    int Stopped(const QString &why, int status);

    Session &session_;
    const CliOptions &options_;
    const ::Exchange &exchange_;
    CsvDialect dialect_;
    std::unique_ptr<CsvFile> csv_;
    std::unique_ptr<Chart> chart_;
    QElapsedTimer clock_;
    bool progress_ = false;
    bool progressShown_ = false; // the progress line is the terminal's last, unended
    QString journalFailure_;
    QString chartFailure_; // the last chart could not be written
    bool chartReported_ = false;
    int status_ = 0;
    qint64 done_ = 0;
    qint64 skipped_ = 0;
};

Series::Series(Session &session, const CliOptions &options)
    : session_(session), options_(options), exchange_(Exchanges(options.exchange)),
      dialect_(options.spreadsheet ? CsvDialect::Kind::Spreadsheet : CsvDialect::Kind::Rfc4180),
      progress_(options.Series() && isatty(STDERR_FILENO) && !options.csv.isEmpty() &&
                options.csv != QLatin1String("-")) {
    if (!options.csv.isEmpty())
        csv_ = std::make_unique<CsvFile>(options.csv, dialect_.Start() + dialect_.Line(Header()),
                                         options.append    ? CsvFile::Existing::Append
                                         : options.replace ? CsvFile::Existing::Replace
                                                           : CsvFile::Existing::Refuse);
}

QStringList Series::Header() const {
    QStringList header = {QStringLiteral("créneau"),  QStringLiteral("temps (s)"),
                          QStringLiteral("heure"),    QStringLiteral("fuseau"),
                          QStringLiteral("commande"), QStringLiteral("statut")};
    for (const ExchangeText::Column &column : ExchangeText::Columns(options_.exchange))
        header << column.name;
    return header << QStringLiteral("envoyé") << QStringLiteral("reçu")
                  << QStringLiteral("écartés");
}

// Slot k begins k intervals after the start, on the monotonic clock. An exchange starts on its
// slot, or a little later when the lockout of the one before is just ending; when the board is
// busy beyond that, the slot is skipped and never made up.
int Series::Run() {
    clock_.start();
    for (qint64 slot = 0; Continues(slot); ++slot) {
        WaitUntil(SlotMs(slot));
        if (session_.Signals().Received())
            break;
        const bool free =
            clock_.elapsed() <= SlotMs(slot) + LatenessMs &&
            session_.WaitForBoard(QDeadlineTimer(SlotMs(slot) + LatenessMs - clock_.elapsed()));
        if (session_.Signals().Received())
            break;
        if (!free) {
            Skip(slot);
            continue;
        }
        if (options_.durationMs > 0 && clock_.elapsed() >= options_.durationMs)
            break;
        try {
            Exchange(slot);
        } catch (const EComPort &error) {
            Record(Row(slot, clock_.elapsed(), QDateTime::currentDateTime(), Result::PortError));
            return Stopped(error.Message(), 3);
        }
        // Its row is written: the exchanges after it could not be journaled.
        if (!journalFailure_.isEmpty())
            return Stopped(journalFailure_, 4);
    }
    if (const int signal = session_.Signals().Received())
        return Stopped(QStringLiteral("signal %1 reçu après %2 échange(s)").arg(signal).arg(done_),
                       128 + signal);
    EndProgressLine();
    return Finished(status_);
}

// The chart is written once more if the last row's could not be: only a chart still missing
// then changes the exit status, and never that of a series stopped for a graver cause.
int Series::Finished(int status) {
    if (chartFailure_.isEmpty() || SaveChart(ChartTries))
        return status;
    Print(stderr, QStringLiteral("velanor-cli : %1\n").arg(chartFailure_));
    return status == 0 || status == 1 || status == 5 ? 4 : status;
}

bool Series::Continues(qint64 slot) const {
    if (!options_.Series())
        return slot == 0;
    if (slot > std::numeric_limits<qint64>::max() / options_.intervalMs)
        return false;
    if (options_.repeat > 0)
        return slot < options_.repeat;
    return SlotMs(slot) < options_.durationMs;
}

void Series::WaitUntil(qint64 elapsedMs) const {
    for (qint64 left; !session_.Signals().Received() && (left = elapsedMs - clock_.elapsed()) > 0;)
        session_.Signals().Wait(std::min(left, LongestWaitMs));
}

// What waits in the receive buffer came outside any exchange (characters in excess, or late):
// read as the next reply, it would shift every reading after it. It goes, noted in the journal.
QByteArray Series::Discard() {
    TComPort &port = session_.Port();
    QByteArray stale;
    try {
        const int waiting = port.InputCount();
        if (waiting <= 0)
            return stale;
        port.ReadStr(stale, waiting);
    } catch (const EComPort &error) {
        throw error.WithPort(port.Port());
    }
    JournalReceived(stale);
    if (TrafficJournal)
        TrafficJournal->Note(
            QStringLiteral("%1 caractère(s) écarté(s) avant l'échange").arg(stale.size()));
    return stale;
}

void Series::Exchange(qint64 slot) {
    const QByteArray stale = Discard();
    Row row(slot, clock_.elapsed(), QDateTime::currentDateTime(), Result::Ok);
    TransactionOutcome outcome;
    try {
        outcome = session_.Run(options_.exchange, options_.arguments);
    } catch (const EJournalAfterExchange &failure) {
        outcome = failure.Outcome();
        journalFailure_ = failure.Message();
    }
    row.result = ExchangeText::Judge(exchange_, outcome);
    row.values = ExchangeText::Values(options_.exchange, outcome, row.result);
    row.sent = ExchangeText::Bytes(outcome.written);
    row.received = ExchangeText::Bytes(outcome.received);
    row.discarded = stale.size();
    const int status = ExchangeText::ExitStatus(row.result);
    if (status == 1 || (status == 5 && status_ == 0))
        status_ = status;
    Record(row);
    if (!csv_)
        Show(exchange_, outcome, row.result);
    const QStringList readings = ExchangeText::Readings(exchange_, outcome);
    Progress(readings.isEmpty() ? ExchangeText::Name(row.result)
                                : readings.join(QStringLiteral(", ")));
}

void Series::Skip(qint64 slot) {
    ++skipped_;
    const qint64 late = clock_.elapsed() - SlotMs(slot);
    Record(Row(slot, SlotMs(slot), QDateTime::currentDateTime().addMSecs(-late), Result::Skipped));
}

void Series::Record(const Row &row) {
    if (csv_) {
        QStringList fields = {QString::number(row.slot), dialect_.Seconds(row.elapsedMs),
                              dialect_.Time(row.time),   CsvDialect::Zone(row.time),
                              options_.command,          ExchangeText::Name(row.result)};
        QStringList values = row.values;
        values.resize(ExchangeText::Columns(options_.exchange).size());
        fields << values << row.sent << row.received
               << (row.discarded < 0 ? QString() : QString::number(row.discarded));
        csv_->Row(dialect_.Line(fields));
    }
    Draw(row);
}

// The chart is titled with the time of the first row, as a chart drawn from the CSV file is.
void Series::Draw(const Row &row) {
    if (options_.chart.isEmpty())
        return;
    if (!chart_) {
        QStringList numeric;
        for (const ExchangeText::Column &column : ExchangeText::Columns(options_.exchange))
            if (column.number)
                numeric << column.name;
        chart_ = std::make_unique<Chart>(
            Chart::Title(options_.command,
                         row.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
            numeric);
    }
    QList<std::optional<double>> values;
    const QList<ExchangeText::Column> columns = ExchangeText::Columns(options_.exchange);
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns.at(i).number)
            values << (row.values.value(i).isEmpty()
                           ? std::nullopt
                           : std::optional<double>(row.values.at(i).toDouble()));
    chart_->Add(row.elapsedMs / 1000.0, values,
                row.result == Result::Ok        ? Chart::Mark::None
                : row.result == Result::Skipped ? Chart::Mark::Skipped
                                                : Chart::Mark::Failed);
    // A side output never ends the series: its failure is told once, and once it fails each
    // row tries it only once, so as not to delay the grid. A single exchange's is told at the end.
    if (SaveChart(chartFailure_.isEmpty() ? ChartTries : 1) || chartReported_ || !options_.Series())
        return;
    chartReported_ = true;
    EndProgressLine();
    Print(stderr,
          QStringLiteral("velanor-cli : %1 (la série continue ; le graphique sera réécrit)\n")
              .arg(chartFailure_));
}

bool Series::SaveChart(int tries) {
    for (int tried = 1;; ++tried) {
        try {
            Chart::Save(options_.chart, chart_->Svg());
            chartFailure_.clear();
            return true;
        } catch (const Exception &error) {
            chartFailure_ = error.Message();
        }
        if (tried == tries)
            return false;
        session_.Signals().Wait(ChartRetryMs);
    }
}

// As the window shows it: the trace and the readings on the standard output, a failure's
// texts on the standard error.
void Series::Show(const ::Exchange &exchange, const TransactionOutcome &outcome, Result result) {
    QString text = ExchangeText::Trace(outcome) + QLatin1Char('\n');
    for (const QString &line : ExchangeText::Readings(exchange, outcome))
        text += line + QLatin1Char('\n');
    if (result == Result::Ok && exchange.frame == Exchange::Frame::Command)
        text += StatusLine(exchange, outcome) + QLatin1Char('\n');
    Print(stdout, text);
    if (ExchangeText::ExitStatus(result) == 5)
        Print(stderr, ExchangeText::ReplyFault(exchange, outcome, result) + QLatin1Char('\n'));
    else if (result != Result::Ok)
        Print(stderr, QString::fromUtf8(WindowText::FailureStatus) + QLatin1Char('\n') +
                          QString::fromUtf8(WindowText::FailureText) + QLatin1Char('\n'));
}

void Series::Progress(const QString &last) {
    ++done_;
    if (!progress_)
        return;
    const qint64 seconds = clock_.elapsed() / 1000;
    progressShown_ = true;
    Print(stderr, QStringLiteral("\r\033[K%1 échange(s), %2 créneau(x) sauté(s), %3:%4, %5")
                      .arg(done_)
                      .arg(skipped_)
                      .arg(seconds / 60)
                      .arg(seconds % 60, 2, 10, QLatin1Char('0'))
                      .arg(last));
}

void Series::EndProgressLine() {
    if (std::exchange(progressShown_, false))
        Print(stderr, QStringLiteral("\n"));
}

int Series::Stopped(const QString &why, int status) {
    EndProgressLine();
    Print(stderr, QStringLiteral("velanor-cli : série arrêtée : %1\n").arg(why));
    return Finished(status);
}

} // namespace

int RunExchanges(Session &session, const CliOptions &options) {
    return Series(session, options).Run();
}
