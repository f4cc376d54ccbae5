#include "ChartView.h"

#include "Chart.h"
#include "ChartPainter.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// How far from a slice, in pixels across, the pointer still tells it.
constexpr double Reach = 6;

} // namespace

ChartView::ChartView(QWidget *parent) : QWidget(parent) {
    setMinimumSize(320, 180);
}

void ChartView::Show(const Chart &chart) {
    picture_ = chart.Picture();
    update();
}

void ChartView::Clear() {
    picture_.reset();
    QToolTip::hideText();
    update();
}

void ChartView::paintEvent(QPaintEvent *) {
    if (!picture_)
        return;
    QPainter painter(this);
    ChartPainter::Paint(painter, *picture_, rect());
}

// The tip is asked for where the pointer rests: the slice nearest across, in the picture's own
// space, within a few pixels.
bool ChartView::event(QEvent *event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const ChartPicture::Slice *slice = nullptr;
    if (picture_) {
        const QTransform fit = ChartPainter::Fit(*picture_, rect());
        const QPointF at = fit.inverted().map(QPointF(help->pos()));
        if (at.y() >= 0 && at.y() <= picture_->height && fit.m11() > 0)
            slice = picture_->Nearest(at.x(), Reach / fit.m11());
    }
    if (slice)
        QToolTip::showText(help->globalPos(), picture_->Tip(*slice), this);
    else
        QToolTip::hideText();
    event->accept();
    return true;
}
