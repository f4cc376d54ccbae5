// The cost of a series' live chart (--graphique) as the series grows: one row a second for a
// day, two readings, a failed exchange now and then. At row 10 and row 86,400 (medians of ten
// rows each), the time of one row's update (its row added, the chart drawn and saved) and the
// bytes saved, the drawing alone apart from the save (which flushes the file to disk); the resident
// memory at the start and at the end. Usage: bench_chart [ROWS]

#include "Chart.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "ChartRows.h"
#include "Stats.h"

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 86400;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("série.svg"));
    const long startKiB = ResidentKiB();
    Chart chart = DayChart();
    std::printf("%-12s %14s %14s %14s\n", "row", "drawn us", "updated us", "SVG bytes");
    Samples drawn;
    Samples samples;
    qsizetype bytes = 0;
    for (qint64 row = 1; row <= rows; ++row) {
        const bool timed = (row >= 10 && row < 20) || row > rows - 10;
        QElapsedTimer timer;
        timer.start();
        AddRow(chart, row);
        if (!timed)
            continue;
        const QByteArray svg = chart.Svg();
        drawn.us.push_back(timer.nsecsElapsed() / 1e3);
        Chart::Save(path, svg);
        samples.us.push_back(timer.nsecsElapsed() / 1e3);
        bytes = svg.size();
        if (row == 19 || row == rows) {
            std::sort(drawn.us.begin(), drawn.us.end());
            std::sort(samples.us.begin(), samples.us.end());
            std::printf("%-12lld %14.0f %14.0f %14lld\n",
                        static_cast<long long>(row < 20 ? 10 : rows), drawn.Median(),
                        samples.Median(), static_cast<long long>(bytes));
            drawn.us.clear();
            samples.us.clear();
        }
    }
    std::printf("resident memory: %ld KiB at the start, %ld KiB after %lld rows\n", startKiB,
                ResidentKiB(), static_cast<long long>(rows));
    return 0;
}
