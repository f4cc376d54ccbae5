#pragma once

// What the chart benchmarks share: the rows of a day-long series (one a second, two readings,
// a failed exchange now and then, a skipped slot more rarely) and the process's memory.

#include "Chart.h"

#include <QByteArray>
#include <QFile>
#include <optional>

// This process's resident memory in KiB, -1 where the system does not tell it.
inline long ResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The chart of a day's pressure series, before its first row.
inline Chart DayChart() {
    return Chart(Chart::Title(QStringLiteral("pression"), QStringLiteral("2026-12-16 09:00:00")),
                 {QStringLiteral("ronflement"), QStringLiteral("pression")});
}

// Adds row `row` (from 1) of the series to `chart`.
inline void AddRow(Chart &chart, qint64 row) {
    const Chart::Mark mark = row % 97 == 0    ? Chart::Mark::Failed
                             : row % 211 == 0 ? Chart::Mark::Skipped
                                              : Chart::Mark::None;
    const bool read = mark == Chart::Mark::None;
    chart.Add(static_cast<double>(row - 1),
              {read ? std::optional<double>(row * 7 % 256) : std::nullopt,
               read ? std::optional<double>(row / 60 % 256) : std::nullopt},
              mark, row - 1);
}
