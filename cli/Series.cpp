#include "Series.h"

#include "Console.h"
#include "CsvFile.h"
#include "Exception.h"
#include "ExchangeText.h"
#include "Session.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <memory>
#include <unistd.h>

namespace {

const QStringList CsvHeader = {QStringLiteral("heure"),   QStringLiteral("commande"),
                               QStringLiteral("envoyé"),  QStringLiteral("reçu"),
                               QStringLiteral("valeurs"), QStringLiteral("résultat")};

class Series {
public:
    Series(Session &session, const CliOptions &options);
    int Run();

private:
    bool Continues(qint64 count) const;
    bool Exchange(const QString &time);
    void Show(const ::Exchange &exchange, const TransactionOutcome &outcome);
    void Progress(const QString &last);
    int Stopped(const QString &why, int status);

    Session &session_;
    const CliOptions &options_;
    std::unique_ptr<CsvFile> csv_;
    QElapsedTimer clock_;
    bool progress_ = false;
    bool failed_ = false;
    qint64 done_ = 0;
};

Series::Series(Session &session, const CliOptions &options)
    : session_(session), options_(options),
      progress_(options.Series() && isatty(STDERR_FILENO) && !options.csv.isEmpty() &&
                options.csv != QLatin1String("-")) {
    if (!options.csv.isEmpty()) {
        csv_ = std::make_unique<CsvFile>(options.csv);
        csv_->Row(CsvHeader);
    }
}

int Series::Run() {
    clock_.start();
    qint64 count = 0;
    for (; Continues(count); ++count) {
        session_.Signals().Wait(count * options_.intervalMs - clock_.elapsed());
        session_.WaitForBoard();
        if (session_.Signals().Received())
            break;
        const QString time = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
        try {
            if (!Exchange(time))
                failed_ = true;
        } catch (const EComPort &error) {
            if (csv_)
                csv_->Row({time, options_.command, {}, {}, {}, error.Message()});
            return Stopped(error.Message(), 3);
        }
    }
    if (const int signal = session_.Signals().Received())
        return Stopped(QStringLiteral("signal %1 reçu après %2 échange(s)").arg(signal).arg(count),
                       128 + signal);
    if (progress_)
        Print(stderr, QStringLiteral("\n"));
    return failed_ ? 1 : 0;
}

bool Series::Continues(qint64 count) const {
    if (!options_.Series())
        return count == 0;
    if (options_.repeat > 0)
        return count < options_.repeat;
    return count * options_.intervalMs < options_.durationMs;
}

// Runs one exchange and writes its row; false when the transmission failed.
bool Series::Exchange(const QString &time) {
    const ::Exchange &exchange = Exchanges(options_.exchange);
    const TransactionOutcome outcome = session_.Run(options_.exchange, options_.arguments);
    const QString status = ExchangeText::Status(exchange, outcome);
    if (csv_)
        csv_->Row({time, options_.command, ExchangeText::Bytes(outcome.written),
                   ExchangeText::Bytes(outcome.received), ExchangeText::Bytes(outcome.replies),
                   status});
    if (!csv_)
        Show(exchange, outcome);
    const QStringList readings = ExchangeText::Readings(exchange, outcome);
    Progress(readings.isEmpty() ? status : readings.join(QStringLiteral(", ")));
    return outcome.status == TransactionOutcome::Status::Done;
}

// As the window shows it: the trace and the readings on the standard output, a failure's
// texts on the standard error.
void Series::Show(const ::Exchange &exchange, const TransactionOutcome &outcome) {
    QString text = ExchangeText::Trace(outcome) + QLatin1Char('\n');
    for (const QString &line : ExchangeText::Readings(exchange, outcome))
        text += line + QLatin1Char('\n');
    if (outcome.status == TransactionOutcome::Status::Done) {
        if (exchange.frame == Exchange::Frame::Command)
            text += ExchangeText::Status(exchange, outcome) + QLatin1Char('\n');
        Print(stdout, text);
        return;
    }
    Print(stdout, text);
    Print(stderr, QString::fromUtf8(WindowText::FailureStatus) + QLatin1Char('\n') +
                      QString::fromUtf8(WindowText::FailureText) + QLatin1Char('\n'));
}

void Series::Progress(const QString &last) {
    if (!progress_)
        return;
    ++done_;
    const qint64 seconds = clock_.elapsed() / 1000;
    Print(stderr, QStringLiteral("\r\033[K%1 échange(s), %2:%3, %4")
                      .arg(done_)
                      .arg(seconds / 60)
                      .arg(seconds % 60, 2, 10, QLatin1Char('0'))
                      .arg(last));
}

int Series::Stopped(const QString &why, int status) {
    if (progress_)
        Print(stderr, QStringLiteral("\n"));
    Print(stderr, QStringLiteral("velanor-cli : série arrêtée : %1\n").arg(why));
    return status;
}

} // namespace

int RunExchanges(Session &session, const CliOptions &options) {
    return Series(session, options).Run();
}
