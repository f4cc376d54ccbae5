#include "SeriesStepper.h"

#include "Exception.h"
#include "Lockout.h"
#include "SeriesEngine.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

constexpr qint64 NsPerMs = 1000000;
constexpr qint64 SpinNs = std::chrono::nanoseconds(LockoutSpin).count();

} // namespace

SeriesStepper::SeriesStepper(QObject *parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &SeriesStepper::Step);
}

void SeriesStepper::Run(SeriesEngine &engine) {
    engine_ = &engine;
    Wake();
}

void SeriesStepper::Wake() {
    if (Running())
        Arm(QDeadlineTimer(0));
}

void SeriesStepper::Finish() {
    if (!Running())
        return;
    timer_.stop();
    Take([this] {
        engine_->Run();
        return std::optional<QDeadlineTimer>();
    });
}

// The timer is set to fire a little before the step is due, and the rest is spent watching the
// clock: at the shortest interval each exchange follows the lockout before it, and a late wake
// would be carried to the next slot.
void SeriesStepper::Step() {
    if (due_.remainingTimeNSecs() <= SpinNs)
        while (!due_.hasExpired()) {
        }
    Take([this] { return engine_->Step(); });
}

// A wake that came during the step (the port tells each write at once) armed the timer: the
// step's own time replaces it, and an ended series has none.
void SeriesStepper::Take(const std::function<std::optional<QDeadlineTimer>()> &step) {
    std::optional<QDeadlineTimer> due;
    try {
        due = step();
    } catch (const Exception &error) {
        timer_.stop();
        engine_ = nullptr;
        emit Failed(error.Message());
        return;
    }
    if (due) {
        Arm(*due);
        return;
    }
    timer_.stop();
    engine_ = nullptr;
    emit Ended();
}

void SeriesStepper::Arm(QDeadlineTimer due) {
    due_ = due;
    const qint64 sleepMs = (due.remainingTimeNSecs() - SpinNs) / NsPerMs;
    timer_.start(static_cast<int>(std::clamp<qint64>(sleepMs, 0, std::numeric_limits<int>::max())));
}
