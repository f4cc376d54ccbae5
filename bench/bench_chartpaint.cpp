// The cost of the window's live chart for a day-long series, beside a ten-minute one: one row a
// second, two readings, a failed exchange now and then. For each: a row added (median of the
// last 1000), the chart's picture taken (what ChartView::Show does), that picture painted on a
// 1000 × 600 image (what each repaint of the view does), both medians of 21 taken in turns with
// the other chart's, so that a machine busy at one moment weighs on both alike; then how many
// times the short chart's cost the long one's is. Also the resident memory at the start, after
// the rows and after painting, and the CPU time in all. Usage: bench_chartpaint [ROWS]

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

// Ten minutes at one row a second.
constexpr qint64 ShortRows = 600;
constexpr int Times = 21;

template <typename Work> double Timed(Work work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e3;
}

struct Measured {
    qint64 rows = 0;
    Chart chart = DayChart();
    Samples added, taken, painted;
    ChartPicture picture;
};

void AddRows(Measured &measured) {
    for (qint64 row = 1; row <= measured.rows; ++row) {
        const double us = Timed([&] { AddRow(measured.chart, row); });
        if (row > measured.rows - 1000)
            measured.added.us.push_back(us);
    }
}

void TakeAndPaint(Measured &measured, QImage &image) {
    measured.taken.us.push_back(Timed([&] { measured.picture = measured.chart.Picture(); }));
    measured.painted.us.push_back(Timed([&] {
        QPainter painter(&image);
        ChartPainter::Paint(painter, measured.picture, QRectF(image.rect()));
    }));
}

void Print(const Measured &measured) {
    std::printf("%lld rows: row added %.1f us, picture taken %.2f ms, painted on 1000 x 600 "
                "%.2f ms (medians)\n",
                static_cast<long long>(measured.rows), measured.added.Median(),
                measured.taken.Median() / 1e3, measured.painted.Median() / 1e3);
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication application(argc, argv);
    const long startKiB = ResidentKiB();
    Measured short_, long_;
    short_.rows = ShortRows;
    long_.rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 86400;
    AddRows(short_);
    AddRows(long_);
    const long rowsKiB = ResidentKiB();
    QImage image(1000, 600, QImage::Format_ARGB32_Premultiplied);
    for (int k = 0; k < Times; ++k) {
        TakeAndPaint(short_, image);
        TakeAndPaint(long_, image);
    }
    for (Measured *measured : {&short_, &long_}) {
        std::sort(measured->added.us.begin(), measured->added.us.end());
        std::sort(measured->taken.us.begin(), measured->taken.us.end());
        std::sort(measured->painted.us.begin(), measured->painted.us.end());
        Print(*measured);
    }
    std::printf("%lld rows against %lld: painted in %.2f times the time\n",
                static_cast<long long>(long_.rows), static_cast<long long>(short_.rows),
                long_.painted.Median() / short_.painted.Median());
    std::printf("resident memory: %ld KiB at the start, %ld KiB after the rows, %ld KiB after "
                "painting; CPU %lld ms in all\n",
                startKiB, rowsKiB, ResidentKiB(), static_cast<long long>(CpuMs()));
    return 0;
}
