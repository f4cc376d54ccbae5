#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window whose frame has the size `frame` goes on a screen whose free area is
// `available`: at `design` when the whole frame fits there, else moved the least that makes it
// fit. A frame larger than the area keeps its top-left corner (its title bar) on the screen.
QPoint FittedPlace(QPoint design, QSize frame, QRect available);

// The size of a window that asks for `wanted` and cannot be smaller than `least`, within a room
// of `room`: as asked where it fits, else as large as the room, never below the least.
QSize FittedSize(QSize wanted, QSize least, QSize room);

// Keeps a window of the program on the screen each time it is shown: sized within the free area
// of its screen, its layout shrinking down to its least size, and its frame placed there where
// it was put or, shown for the first time without a place, centred over its owner; both before
// it appears. Lives as the window's child.
class ScreenPlace : public QObject {
public:
    static void Keep(QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ScreenPlace(QWidget &window);
};
