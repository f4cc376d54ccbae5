#pragma once

#include "Chart.h"
#include "Exchange.h"
#include "SeriesLink.h"
#include "SeriesRow.h"

#include <QString>
#include <memory>

// A series' chart, written again after each row. A chart that cannot be written never stops the
// series: each row tries it once more, and Failure() tells why the last try failed. Without a
// path the chart is only kept, for a window to show and save when asked.
class SeriesChart : public SeriesObserver {
public:
    // `before`: the runs already in the CSV file that this series is appended to, drawn too.
    SeriesChart(const QString &path, ExchangeId exchange, const QString &command, SeriesLink &link,
                std::unique_ptr<Chart> before = nullptr);
    void Row(const SeriesRow &row) override;
    // A last try for a chart still missing; true when it is written.
    bool Finish();
    const QString &Failure() const { return failure_; } // empty: the chart is written
    const Chart *Drawn() const { return chart_.get(); } // none before the first row

private:
    bool Save(int tries);

    QString path_;
    ExchangeId exchange_;
    QString command_;
    SeriesLink &link_;
    std::unique_ptr<Chart> chart_;
    QString failure_;
};
