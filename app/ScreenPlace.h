#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window whose frame has the size `frame` goes on a screen whose free area is
// `available`: at `design` when the whole frame fits there, else moved the least that makes it
// fit. A frame larger than the area keeps its top-left corner (its title bar) on the screen.
QPoint FittedPlace(QPoint design, QSize frame, QRect available);
