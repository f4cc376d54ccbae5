#include "ScreenPlace.h"

#include <algorithm>

namespace {

// The least move of an interval [start, start + length) into [low, high).
int Fitted(int start, int length, int low, int high) {
    return std::max(low, std::min(start, high - length));
}

} // namespace

QPoint FittedPlace(QPoint design, QSize frame, QRect available) {
    return {Fitted(design.x(), frame.width(), available.left(), available.right() + 1),
            Fitted(design.y(), frame.height(), available.top(), available.bottom() + 1)};
}
