/*
 * Shortens the lockout for late slots: 22 ms late gives 998 ms, 50 ms gives 996.
 */
#include "Lockout.h"

#include <algorithm>

QDeadlineTimer LockoutEnd(std::chrono::nanoseconds late) {
    const auto catchUp = std::clamp<std::chrono::nanoseconds>(
        late - LockoutCatchUpFrom, std::chrono::nanoseconds::zero(), LockoutCatchUp);
    return QDeadlineTimer(LockoutPeriod - catchUp, Qt::PreciseTimer);
}
