/*
 * Draws a series' chart from the rows SeriesCsvReader could use and saves it before complaining of
 * any other.
 */
#include "ChartCommand.h"

#include "Chart.h"
#include "ErrorReport.h"
#include "Exception.h"
#include "ExitStatus.h"
#include "Legible.h"
#include "SeriesCsvReader.h"

int DrawChart(const QString &csvPath, const QString &svgPath) {
    SeriesCsvReader::Skipped skipped;
    const Chart chart = SeriesCsvReader::Read(csvPath, skipped);
    Chart::Save(svgPath, chart.Svg());
    for (const QString &why : skipped.first)
        ReportError(QStringLiteral("%1 : %2").arg(Shown(csvPath), why));
    // Thrown after Save: the command fails, yet the chart of the remaining rows is already
    // written.
    if (skipped.count > 0)
        throw Exception(QStringLiteral("%1 : %2 ligne(s) laissée(s) hors du graphique")
                            .arg(Shown(csvPath))
                            .arg(skipped.count));
    return Code(ExitStatus::Done);
}
