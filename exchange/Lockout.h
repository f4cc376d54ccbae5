#pragma once

#include <QDeadlineTimer>
#include <chrono>

// The board's lockout: after each command the PC sends nothing for one period, so that the
// board can finish polling its slaves. The window's timer runs it, and so does velanor-cli's.
//
// A series keeps a grid of slots one period apart at the shortest interval, where each slot
// starts when the lockout before it ends: the time taken to wake at each lockout's end (a
// scheduler tick or more on a busy machine) would then be carried from slot to slot until one
// is skipped. So an exchange that starts more than LockoutCatchUpFrom after its slot shortens
// its own lockout by that excess, at most LockoutCatchUp: two commands are never closer than
// LockoutPeriod - LockoutCatchUp, and a slot that woke late is made up over the next ones.
inline constexpr std::chrono::milliseconds LockoutPeriod{1000};
inline constexpr std::chrono::milliseconds LockoutCatchUpFrom{20};
inline constexpr std::chrono::milliseconds LockoutCatchUp{4};
// Qt's timers count whole milliseconds, and a busy machine wakes a sleeper late: whoever keeps a
// lockout's end or a slot to the microsecond sleeps until this long before it and spends the rest
// watching the clock.
inline constexpr std::chrono::milliseconds LockoutSpin{3};

// The end of the lockout of a command sent now, `late` after its slot (0 outside a series), on
// the monotonic clock.
QDeadlineTimer LockoutEnd(std::chrono::nanoseconds late = {});
