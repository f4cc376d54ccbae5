#include "ScreenPlace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

// The least move of an interval [start, start + length) into [low, high).
int Fitted(int start, int length, int low, int high) {
    return std::max(low, std::min(start, high - length));
}

// The frame's edges around the window's inside: known to Windows as soon as the window exists,
// to X11 only once its window manager has framed it (until then the manager places it).
QMargins FrameEdges(const QWidget &window) {
    const QWindow *handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// Where a window's frame is meant to be: where it was put, else centred over its owner as Qt
// would place it, else in the middle of the free area.
QPoint MeantPlace(const QWidget &window, QSize frame, QRect available) {
    if (window.testAttribute(Qt::WA_Moved))
        return window.pos();
    const QWidget *owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    const QPoint centre = owner ? owner->frameGeometry().center() : available.center();
    return centre - QPoint(frame.width() / 2, frame.height() / 2);
}

// The screen that shows the window's owner, else its own.
QScreen *HoldingScreen(const QWidget &window) {
    const QWidget *owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    if (owner && !window.testAttribute(Qt::WA_Moved))
        return owner->screen();
    if (QScreen *holder = QGuiApplication::screenAt(window.geometry().center()))
        return holder;
    return window.screen();
}

void FitOnItsScreen(QWidget &window) {
    const QRect available = HoldingScreen(window)->availableGeometry();
    const QMargins margins = FrameEdges(window);
    const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
    const QSize room = available.size().shrunkBy(margins);
    window.resize(FittedSize(window.size(), least, room));
    const QSize frame = window.size().grownBy(margins);
    window.move(FittedPlace(MeantPlace(window, frame, available), frame, available));
}

} // namespace

QPoint FittedPlace(QPoint design, QSize frame, QRect available) {
    return {Fitted(design.x(), frame.width(), available.left(), available.right() + 1),
            Fitted(design.y(), frame.height(), available.top(), available.bottom() + 1)};
}

QSize FittedSize(QSize wanted, QSize least, QSize room) {
    return wanted.boundedTo(room).expandedTo(least);
}

ScreenPlace::ScreenPlace(QWidget &window) : QObject(&window) {
    window.installEventFilter(this);
}

void ScreenPlace::Keep(QWidget &window) {
    new ScreenPlace(window);
}

bool ScreenPlace::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Show)
        FitOnItsScreen(*static_cast<QWidget *>(watched));
    return QObject::eventFilter(watched, event);
}
