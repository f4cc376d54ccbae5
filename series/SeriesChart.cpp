#include "SeriesChart.h"

#include "Exception.h"

namespace {

using ExchangeText::Result;

// A chart that cannot be replaced is most often held for a moment by a viewer reading it: a few
// tries, short enough to end within the board's lockout that follows every exchange.
constexpr int Tries = 3;
constexpr qint64 RetryMs = 50;

} // namespace

SeriesChart::SeriesChart(const QString &path, ExchangeId exchange, const QString &command,
                         SeriesLink &link, std::unique_ptr<Chart> before)
    : path_(path), exchange_(exchange), command_(command), link_(link), chart_(std::move(before)) {}

// The chart is titled with the time of the first row, as a chart drawn from the CSV file is.
void SeriesChart::Row(const SeriesRow &row) {
    const QList<ExchangeText::Column> columns = ExchangeText::Columns(exchange_);
    if (!chart_) {
        QStringList names;
        for (const ExchangeText::Column &column : columns)
            names << column.name;
        chart_ = std::make_unique<Chart>(
            Chart::Title(command_, row.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
            names);
    }
    QList<std::optional<double>> values;
    for (qsizetype i = 0; i < columns.size(); ++i)
        values << Chart::Value(columns.at(i).name, row.values.value(i).toUtf8());
    chart_->Add(row.elapsedMs / 1000.0, values,
                row.result == Result::Ok         ? Chart::Mark::None
                : row.result == Result::Skipped  ? Chart::Mark::Skipped
                : row.result == Result::Doubtful ? Chart::Mark::Doubtful
                                                 : Chart::Mark::Failed,
                row.slot, row.time);
    // Once it fails, each row tries it only once, so as not to delay the grid.
    Save(failure_.isEmpty() ? Tries : 1);
}

bool SeriesChart::Finish() {
    return failure_.isEmpty() || !chart_ || Save(Tries);
}

bool SeriesChart::Save(int tries) {
    if (path_.isEmpty())
        return true;
    for (int tried = 1;; ++tried) {
        try {
            Chart::Save(path_, chart_->Svg());
            failure_.clear();
            return true;
        } catch (const Exception &error) {
            failure_ = error.Message();
        }
        if (tried == tries)
            return false;
        link_.WaitUntil(QDeadlineTimer(RetryMs, Qt::PreciseTimer));
    }
}
