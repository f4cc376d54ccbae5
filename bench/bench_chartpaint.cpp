// The cost of the window's live chart for a day-long series: one row a second for a day, two
// readings, a failed exchange now and then. At the end: a row added (median of the last 1000),
// the chart's picture taken (what ChartView::Show does), that picture painted on a 1000 × 600
// image (what each repaint of the view does), both medians of 21; the resident memory at the
// start, after the rows and after painting, and the CPU time in all. Usage: bench_chartpaint [ROWS]

#include "Chart.h"
#include "ChartPainter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "ChartRows.h"
#include "ProcessCost.h"
#include "Stats.h"

namespace {

template <typename Work> Samples Timed(int times, Work work) {
    Samples samples;
    for (int k = 0; k < times; ++k) {
        QElapsedTimer timer;
        timer.start();
        work();
        samples.us.push_back(timer.nsecsElapsed() / 1e3);
    }
    std::sort(samples.us.begin(), samples.us.end());
    return samples;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication application(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 86400;
    const long startKiB = ResidentKiB();
    Chart chart = DayChart();
    Samples added;
    for (qint64 row = 1; row <= rows; ++row) {
        QElapsedTimer timer;
        timer.start();
        AddRow(chart, row);
        if (row > rows - 1000)
            added.us.push_back(timer.nsecsElapsed() / 1e3);
    }
    std::sort(added.us.begin(), added.us.end());
    const long rowsKiB = ResidentKiB();
    ChartPicture picture;
    const Samples taken = Timed(21, [&] { picture = chart.Picture(); });
    QImage image(1000, 600, QImage::Format_ARGB32_Premultiplied);
    const Samples painted = Timed(21, [&] {
        QPainter painter(&image);
        ChartPainter::Paint(painter, picture, QRectF(image.rect()));
    });
    std::printf("%lld rows: row added %.1f us, picture taken %.2f ms, painted on 1000 x 600 "
                "%.2f ms (medians)\n",
                static_cast<long long>(rows), added.Median(), taken.Median() / 1e3,
                painted.Median() / 1e3);
    std::printf("resident memory: %ld KiB at the start, %ld KiB after the rows, %ld KiB after "
                "painting; CPU %lld ms in all\n",
                startKiB, rowsKiB, ResidentKiB(), static_cast<long long>(CpuMs()));
    return 0;
}
