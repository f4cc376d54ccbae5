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
    painted_ = {};
    update();
}

void ChartView::Clear() {
    picture_.reset();
    painted_ = {};
    QToolTip::hideText();
    update();
}

void ChartView::paintEvent(QPaintEvent *) {
    if (!picture_)
        return;
    const double ratio = devicePixelRatioF();
    const QSize size = (QSizeF(this->size()) * ratio).toSize();
    if (painted_.size() != size) {
        painted_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        painted_.setDevicePixelRatio(ratio);
        painted_.fill(Qt::transparent);
        QPainter painter(&painted_);
        ChartPainter::Paint(painter, *picture_, rect());
    }
    QPainter(this).drawImage(QPointF(), painted_);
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
