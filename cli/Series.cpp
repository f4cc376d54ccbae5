#include "Series.h"

#include "Chart.h"
#include "Console.h"
#include "ErrorReport.h"
#include "Exception.h"
#include "ExchangeText.h"
#include "ExitStatus.h"
#include "FileDoor.h"
#include "Legible.h"
#include "PortLine.h"
#include "SeriesChart.h"
#include "SeriesCsv.h"
#include "SeriesCsvReader.h"
#include "SeriesEngine.h"
#include "Session.h"
#include "WindowText.h"

#include <QDateTime>
#include <algorithm>
#include <memory>
#include <utility>

namespace {

using ExchangeText::Result;

QString StatusLine(const Exchange &exchange, const TransactionOutcome &outcome) {
    if (outcome.status == TransactionOutcome::Status::Done) {
        // The infra-red fetch has no closing report; its row says what came.
        return exchange.frame == Exchange::Frame::Request
                   ? QStringLiteral("Réponse reçue.")
                   : QString::fromUtf8(WindowText::SuccessStatus);
    }
    return QString::fromUtf8(WindowText::FailureStatus);
}

// The chart of the runs that the CSV file holds before a series is appended to it, for the
// series' chart to draw them too; none when the file has no row yet, or cannot be read (told:
// the chart then shows this run only).
std::unique_ptr<Chart> Appended(const CliOptions &options) {
    if (!options.append || options.csv.isEmpty() || options.csv == QLatin1String("-"))
        return nullptr;
    try {
        SeriesCsvReader::Skipped skipped;
        auto chart = std::make_unique<Chart>(SeriesCsvReader::Read(options.csv, skipped));
        if (chart->Rows() > 0)
            return chart;
    } catch (const Exception &error) {
        ReportError(
            QStringLiteral("%1 (le graphique ne montrera que cette série)").arg(error.Message()));
    }
    return nullptr;
}

// The session as the series' link to the board.
class SessionLink : public SeriesLink {
public:
    explicit SessionLink(Session &session) : session_(session) {}
    void WaitUntil(QDeadlineTimer deadline) override { session_.WaitUntil(deadline); }
    bool BoardFree() override { return session_.BoardFree(); }
    QDeadlineTimer BoardFreeAt() const override { return session_.BoardFreeAt(); }
    TransactionOutcome Run(ExchangeId id, const QList<int> &arguments,
                           std::chrono::nanoseconds late) override {
        return session_.Run(id, arguments, nullptr, late);
    }
    QByteArray ReadWaiting() override { return ::ReadWaiting(session_.Port()); }
    bool StopRequested() const override { return session_.Signals().Received() != 0; }

private:
    Session &session_;
};

// Whether a file stands at `path` (none when it is empty), as the door sees it: the summary
// names only files that were written.
bool Exists(const QString &path) {
    if (path.isEmpty())
        return false;
    try {
        const std::optional<FileDoor::Identity> identity = FileDoor::Identify(path);
        return identity && identity->name.isEmpty();
    } catch (const Exception &) {
        return false;
    }
}

// The terminal's side of a series: without a CSV file, each exchange's text as the window shows
// it; with one, on a terminal, a progress line; after a series, its summary on the standard
// error.
class Terminal : public SeriesObserver {
public:
    Terminal(const CliOptions &options, SeriesChart *chart);
    void Row(const SeriesRow &row) override;
    // The exit status of the series, its end told.
    int Finish(SeriesEngine::End end, const SeriesEngine &engine, int signal);

private:
    void Show(const SeriesRow &row);
    QString Readings(const SeriesRow &row) const;
    void Progress(const SeriesRow &row);
    void EndProgressLine();
    void Summary(const SeriesEngine &engine);

    const CliOptions &options_;
    const Exchange &exchange_;
    SeriesChart *chart_;
    bool progress_ = false;
    bool erasesLine_ = false;
    bool progressShown_ = false; // the progress line is the terminal's last, unended
    qsizetype progressWidth_ = 0;
    bool chartReported_ = false;
    qint64 exchanges_ = 0;
    qint64 skipped_ = 0;
};

Terminal::Terminal(const CliOptions &options, SeriesChart *chart)
    : options_(options), exchange_(Exchanges(options.exchange)), chart_(chart),
      progress_(options.Series() && IsTerminal(stderr) && !options.csv.isEmpty() &&
                options.csv != QLatin1String("-")),
      erasesLine_(ErasesLine(stderr)) {}

void Terminal::Row(const SeriesRow &row) {
    if (row.result == Result::Skipped)
        ++skipped_;
    else if (row.result != Result::PortError)
        ++exchanges_;
    if (options_.csv.isEmpty() && row.result != Result::Skipped && row.result != Result::PortError)
        Show(row);
    Progress(row);
    // A side output never ends the series: its failure is told once. A single exchange's is told
    // at the end.
    if (!chart_ || chart_->Failure().isEmpty() || chartReported_ || !options_.Series())
        return;
    chartReported_ = true;
    EndProgressLine();
    ReportError(QStringLiteral("%1 (la série continue ; le graphique sera réécrit)")
                    .arg(chart_->Failure()));
}

// As the window shows it: the trace and the readings on the standard output, a failure's
// texts on the standard error.
void Terminal::Show(const SeriesRow &row) {
    const TransactionOutcome &outcome = row.outcome;
    QString text = ExchangeText::Trace(outcome) + QLatin1Char('\n');
    if (row.result == Result::Ok || row.result == Result::Doubtful)
        for (const QString &line : ExchangeText::Readings(exchange_, outcome))
            text += line + QLatin1Char('\n');
    if (row.result == Result::Ok && exchange_.frame == Exchange::Frame::Command)
        text += StatusLine(exchange_, outcome) + QLatin1Char('\n');
    Print(stdout, text);
    if (row.result == Result::Doubtful)
        Print(stderr, QStringLiteral("Réponse douteuse : %1 caractère(s) venu(s) après elle, "
                                     "pendant la seconde de la carte, « %2 » : elle a pu "
                                     "être en retard, ou celle d'un autre échange.\n")
                          .arg(row.after.size())
                          .arg(ExchangeText::Bytes({row.after})));
    else if (ExchangeText::ExitStatus(row.result) == Code(ExitStatus::Reply))
        Print(stderr, ExchangeText::ReplyFault(exchange_, outcome, row.result) + QLatin1Char('\n'));
    else if (row.result != Result::Ok)
        Print(stderr, QString::fromUtf8(WindowText::FailureStatus) + QLatin1Char('\n') +
                          ExchangeText::TransmissionFault(exchange_, outcome, row.result) +
                          QLatin1Char('\n'));
}

// The reading lines with the values as the CSV file has them, "Pression : 127"; the status
// where the row has no values, and after them where it is not ok.
QString Terminal::Readings(const SeriesRow &row) const {
    if ((row.result != Result::Ok && row.result != Result::Doubtful) ||
        exchange_.readings.isEmpty())
        return ExchangeText::Name(row.result);
    QList<QByteArray> values;
    for (const QString &value : row.values)
        values << value.toUtf8();
    QStringList lines;
    for (int line = 0; line < exchange_.readings.size(); ++line)
        lines << ReadingText(exchange_, line, values);
    if (row.result != Result::Ok)
        lines << ExchangeText::Name(row.result);
    return lines.join(QStringLiteral(", "));
}

void Terminal::Progress(const SeriesRow &row) {
    if (!progress_)
        return;
    const qint64 seconds = row.elapsedMs / 1000;
    progressShown_ = true;
    const QString line = QStringLiteral("%1 échange(s), %2 créneau(x) sauté(s), %3:%4, %5")
                             .arg(exchanges_)
                             .arg(skipped_)
                             .arg(seconds / 60)
                             .arg(seconds % 60, 2, 10, QLatin1Char('0'))
                             .arg(Readings(row));
    // A console without escape sequences has the rest of a longer line before covered by spaces.
    const QString erase = erasesLine_ ? QStringLiteral("\033[K") : QString();
    const qsizetype cover = erasesLine_ ? 0 : std::max<qsizetype>(0, progressWidth_ - line.size());
    Print(stderr, QLatin1Char('\r') + erase + line + QString(cover, QLatin1Char(' ')));
    progressWidth_ = line.size();
}

void Terminal::EndProgressLine() {
    if (std::exchange(progressShown_, false))
        Print(stderr, QStringLiteral("\n"));
    progressWidth_ = 0;
}

int Terminal::Finish(SeriesEngine::End end, const SeriesEngine &engine, int signal) {
    EndProgressLine();
    int status = engine.Status();
    QString why;
    switch (end) {
    case SeriesEngine::End::Done:
        break;
    case SeriesEngine::End::Stopped:
        why = QStringLiteral("signal %1 reçu après %2 échange(s)").arg(signal).arg(exchanges_);
        status = SignalCode(signal);
        break;
    case SeriesEngine::End::PortFailed:
        why = engine.Why();
        status = Code(ExitStatus::Port);
        break;
    case SeriesEngine::End::JournalFailed:
        why = engine.Why();
        // A journal write that a stop signal ended ends the run as the signal does, as a CSV's.
        status = signal != 0 ? SignalCode(signal) : Code(ExitStatus::File);
        break;
    }
    // A single exchange, a CSV's row of one slot too, is no series: its failure names the port
    // or the file, as any other does.
    const bool manySlots = options_.repeat > 1 || options_.durationMs > 0;
    if (!why.isEmpty())
        ReportError(manySlots ? QStringLiteral("série arrêtée : %1").arg(why) : why);
    // Only a chart still missing at the end changes the exit status, and never that of a
    // series stopped for a graver cause.
    if (chart_ && !chart_->Finish()) {
        ReportError(chart_->Failure());
        if (status == Code(ExitStatus::Done) || status == Code(ExitStatus::TransmissionFailed) ||
            status == Code(ExitStatus::Reply))
            status = Code(ExitStatus::File);
    }
    if (options_.Series())
        Summary(engine);
    return status;
}

// "Bilan : 30 ligne(s) : 28 ok, 1 douteux, 1 créneau sauté." and the files written.
void Terminal::Summary(const SeriesEngine &engine) {
    QStringList counts;
    qint64 rows = 0;
    for (int result = 0; result <= static_cast<int>(Result::Skipped); ++result) {
        const qint64 count = engine.Count(Result(result));
        rows += count;
        if (count > 0)
            counts << QStringLiteral("%1 %2").arg(count).arg(ExchangeText::Name(Result(result)));
    }
    QString text = QStringLiteral("Bilan : %1 ligne(s)").arg(rows);
    if (!counts.isEmpty())
        text += QStringLiteral(" : ") + counts.join(QStringLiteral(", "));
    text += QStringLiteral(".\n");
    QStringList files;
    if (options_.csv != QLatin1String("-") && Exists(options_.csv))
        files << Shown(options_.csv);
    if (chart_ && chart_->Failure().isEmpty() && rows > 0 && Exists(options_.chart))
        files << Shown(options_.chart);
    if (Exists(options_.journal))
        files << Shown(options_.journal);
    if (!files.isEmpty())
        text += QStringLiteral("Fichiers écrits : %1\n").arg(files.join(QStringLiteral(", ")));
    Print(stderr, text);
}

SeriesPlan Plan(const CliOptions &options) {
    SeriesPlan plan;
    plan.exchange = options.exchange;
    plan.arguments = options.arguments;
    plan.series = options.Series();
    plan.intervalMs = options.intervalMs;
    plan.repeat = options.repeat;
    plan.durationMs = options.durationMs;
    return plan;
}

} // namespace

int RunExchanges(Session &session, const CliOptions &options) {
    SessionLink link(session);
    SeriesEngine engine(link, Plan(options));
    std::unique_ptr<SeriesCsv> csv;
    if (!options.csv.isEmpty()) {
        csv = std::make_unique<SeriesCsv>(
            options.csv,
            options.spreadsheet ? CsvDialect::Kind::Spreadsheet : CsvDialect::Kind::Rfc4180,
            options.append    ? CsvFile::Existing::Append
            : options.replace ? CsvFile::Existing::Replace
                              : CsvFile::Existing::Refuse,
            options.exchange, options.command, QDateTime::currentDateTime(),
            QStringLiteral("--tableur ou non"));
        engine.Observe(*csv);
    }
    // Once the CSV file is open, with its header, and before any row of this run is in it.
    std::unique_ptr<SeriesChart> chart;
    if (!options.chart.isEmpty()) {
        chart = std::make_unique<SeriesChart>(options.chart, options.exchange, options.command,
                                              link, Appended(options));
        engine.Observe(*chart);
    }
    Terminal terminal(options, chart.get());
    engine.Observe(terminal);
    SeriesEngine::End end = SeriesEngine::End::Done;
    try {
        end = engine.Run();
    } catch (const Exception &error) {
        throw Exception(csv ? csv->Stopped(error.Message(), engine.Exchanges()) : error.Message());
    }
    return terminal.Finish(end, engine, session.Signals().Received());
}
