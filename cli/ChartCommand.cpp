#include "ChartCommand.h"

#include "Chart.h"
#include "Console.h"
#include "Exception.h"

namespace {

constexpr qint64 MaxCsvBytes = 256LL << 20;

} // namespace

int DrawChart(const QString &csvPath, const QString &svgPath) {
    const QByteArray csv = Chart::ReadCsv(csvPath, MaxCsvBytes);
    Chart::Skipped skipped;
    const Chart chart = Chart::FromCsv(csv, csvPath, skipped);
    Chart::Save(svgPath, chart.Svg());
    for (const QString &why : skipped.first)
        Print(stderr, QStringLiteral("velanor-cli : %1 : %2\n").arg(csvPath, why));
    if (skipped.count > 0)
        throw Exception(QStringLiteral("%1 : %2 ligne(s) laissée(s) hors du graphique")
                            .arg(csvPath)
                            .arg(skipped.count));
    return 0;
}
