#pragma once

#include <QString>

// The command "graphique CSV SVG": the chart of a series' CSV file, the rows left out of it told
// on the standard error. Raises Exception, for the files or for rows left out.
int DrawChart(const QString &csvPath, const QString &svgPath);
