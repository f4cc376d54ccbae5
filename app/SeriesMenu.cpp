// The menu "&Série" of the main window: the one window of a series of readings.

#include "SeriesWindow.h"
#include "Unit1.h"

#include <QAction>

void TForm1::WireSeries() {
    On(Seriedemesures1, &QAction::triggered, &TForm1::Seriedemesures1Click);
}

// "Série de &mesures…": shows the series' window, or brings it to the front.
void TForm1::Seriedemesures1Click(QObject *) {
    if (!seriesWindow_)
        seriesWindow_ = new SeriesWindow(*this);
    seriesWindow_->setWindowState(seriesWindow_->windowState() & ~Qt::WindowMinimized);
    seriesWindow_->show();
    seriesWindow_->raise();
    seriesWindow_->activateWindow();
}
