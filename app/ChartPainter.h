#pragma once

#include "ChartPicture.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QTransform>

class QPainter;

// A chart's picture (ChartPicture.h) painted as its SVG file shows it, on any painter: the
// window's view of a chart and its PNG file.
class ChartPainter {
public:
    // What takes the picture's space onto `target`: scaled to fit, keeping its shape, centred.
    static QTransform Fit(const ChartPicture &picture, const QRectF &target);
    static void Paint(QPainter &painter, const ChartPicture &picture, const QRectF &target);
    // The picture `scale` times its size in pixels, at that device pixel ratio.
    static QImage Image(const ChartPicture &picture, double scale);
    // Writes the picture as a PNG image `scale` times its size, replacing the file at `path` in
    // one step through the door (FileDoor.h): a reader sees the old image or the new one. Raises
    // Exception.
    static void SavePng(const ChartPicture &picture, const QString &path, double scale = 1);
};
