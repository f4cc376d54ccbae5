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
    void Show(const Chart &chart); // takes the chart's picture now and repaints
    void Clear();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    std::optional<ChartPicture> picture_;
    // The picture painted at the widget's size, once for each picture and size: a window that
    // shows again or a tip that goes costs no new painting.
    QImage painted_;
};
