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

// A row that changes nothing drawn, as most rows of a long series, costs no painting: only what
// the tips tell changes.
void ChartView::Show(const Chart &chart) {
    ChartPicture picture = chart.Picture();
    if (!picture_ || !picture_->Draws(picture)) {
        painted_ = {};
        update();
    }
    picture_ = std::move(picture);
    if (tip_ && QToolTip::isVisible() && QToolTip::text() == tipText_)
        ShowTip(*tip_);
}

void ChartView::Clear() {
    picture_.reset();
    painted_ = {};
    tip_.reset();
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
    ShowTip(static_cast<QHelpEvent *>(event)->pos());
    event->accept();
    return true;
}

void ChartView::ShowTip(QPoint at) {
    const ChartPicture::Slice *slice = nullptr;
    if (picture_) {
        const QTransform fit = ChartPainter::Fit(*picture_, rect());
        const QPointF inPicture = fit.inverted().map(QPointF(at));
        if (inPicture.y() >= 0 && inPicture.y() <= picture_->height && fit.m11() > 0)
            slice = picture_->Nearest(inPicture.x(), Reach / fit.m11());
    }
    tip_.reset();
    if (slice) {
        tip_ = at;
        tipText_ = picture_->Tip(*slice);
        QToolTip::showText(mapToGlobal(at), tipText_, this);
    } else {
        QToolTip::hideText();
    }
}
