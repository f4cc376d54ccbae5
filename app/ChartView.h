#pragma once

#include "ChartPicture.h"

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
};
