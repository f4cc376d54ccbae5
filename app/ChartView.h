#pragma once

#include "ChartPicture.h"

#include <QImage>
#include <QWidget>
#include <optional>

class Chart;

// A chart shown in a widget as its SVG file shows it, scaled to fit; hovering the chart tells
// the time, the values and the status of the slice of time under the pointer.
class ChartView : public QWidget {
public:
    explicit ChartView(QWidget *parent = nullptr);
    // Takes the chart's picture now and repaints; a tip shown is told again, as the slice under
    // the pointer may have moved or grown.
    void Show(const Chart &chart);
    void Clear();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Tells the slice under `at`, or hides the tip where none is.
    void ShowTip(QPoint at);

    std::optional<ChartPicture> picture_;
    // Where the tip last shown was asked for, and its text: still ours while it shows.
    std::optional<QPoint> tip_;
    QString tipText_;
    // The picture painted at the widget's size, once for each picture and size: a window that
    // shows again or a tip that goes costs no new painting.
    QImage painted_;
};
