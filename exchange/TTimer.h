#pragma once

#include <QObject>
#include <QTimer>

// A timer switched by its Enabled property: enabling a running timer neither restarts nor
// stops its period.
class TTimer : public QObject {
    Q_OBJECT

public:
    TTimer(QObject *parent, int intervalMs);
    bool Enabled() const { return timer_.isActive(); }
    void SetEnabled(bool enabled);
    int Interval() const { return timer_.interval(); }
    int RemainingMs() const { return timer_.remainingTime(); } // -1 when stopped

signals:
    void OnTimer();

private:
    QTimer timer_;
};
