/*
 * Forwards a QTimer's timeouts as OnTimer.
 */
#include "TTimer.h"

TTimer::TTimer(QObject *parent, int intervalMs) : QObject(parent) {
    timer_.setInterval(intervalMs);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TTimer::OnTimer);
}

void TTimer::SetEnabled(bool enabled) {
    // QTimer::start() on a running timer would begin its period again.
    if (enabled == timer_.isActive())
        return;
    if (enabled)
        timer_.start();
    else
        timer_.stop();
}
