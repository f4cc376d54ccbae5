/*
 * Draws a round light that follows one port signal. SignalsChanged leads to Refresh, which
 * compares the signal with lit_ and, only on a change, updates the accessible text and repaints;
 * paintEvent works from lit_ and kind_ without asking the port.
 */
#include "TComLed.h"

#include <QPainter>
#include <QRadialGradient>

namespace {

QColor LitColour(TLedKind kind) {
    switch (kind) {
    case TLedKind::lkRedLight:
        return QColor(255, 32, 32);
    case TLedKind::lkGreenLight:
        return QColor(32, 230, 32);
    case TLedKind::lkBlueLight:
        return QColor(48, 96, 255);
    }
    return Qt::white;
}

} // namespace

TComLed::TComLed(QWidget *parent, TComPort *port, TComSignal signal, TLedKind kind)
    : QWidget(parent), port_(port), signal_(signal), kind_(kind) {
    connect(port_, &TComPort::SignalsChanged, this, &TComLed::Refresh);
    Describe();
}

// Its state in words, for assistive technologies; Qt tells them of each change.
void TComLed::Describe() {
    setAccessibleDescription(lit_ ? QStringLiteral("allumé") : QStringLiteral("éteint"));
}

void TComLed::Refresh() {
    const bool lit = port_->Signal(signal_);
    if (lit == lit_)
        return;
    lit_ = lit;
    Describe();
    // Painted now rather than queued: the window's thread may be blocked in a read.
    if (isVisible())
        repaint();
}

void TComLed::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // darker(400) divides the brightness by four, so an unlit red light keeps its hue at about 64
    // instead of 255.
    const QColor colour = lit_ ? LitColour(kind_) : LitColour(kind_).darker(400);
    // The half pixel puts the 1-pixel outline on whole pixels: a 20-pixel widget gives a disc from
    // 5.5 to 14.5, outlined from 5 to 15.
    const QRectF disc = QRectF(rect()).adjusted(5.5, 5.5, -5.5, -5.5);
    QRadialGradient glow(disc.center() - QPointF(2, 2), disc.width() / 2);
    glow.setColorAt(0, lit_ ? colour.lighter(160) : colour.lighter(130));
    glow.setColorAt(1, colour);
    painter.setPen(QPen(QColor(64, 64, 64), 1));
    painter.setBrush(glow);
    painter.drawEllipse(disc);
}
