#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class SeriesEngine;

// Runs a series from the event loop: each of the engine's steps from a timer, when it is due.
// The series has no loop of its own, so whichever loop runs, the main one or that of a box, a
// menu or a dialog (exec()), runs its steps: the series keeps its grid whatever the window does,
// and a window button's click, handled between two steps, goes between two exchanges or gets
// the busy message. The exchanges stay on the window's thread, where the port, the one
// transaction with its lockout timer, the trace and the lights are: on a thread of their own
// they would share all of these with the window's handlers, and a handler's exchange would have
// to be kept from cutting into the series' by a lock.
class SeriesStepper : public QObject {
    Q_OBJECT

public:
    explicit SeriesStepper(QObject *parent = nullptr);
    // Steps `engine` from its first step, at once, to its end.
    void Run(SeriesEngine &engine);
    // A step at once: the series has something to do before the time its last step gave.
    void Wake();
    // The rest of the series now, each wait in its link: the event loop is over.
    void Finish();
    bool Running() const { return engine_ != nullptr; }

signals:
    void Ended();                    // as SeriesEngine::Ended() tells
    void Failed(const QString &why); // an observer failed, which ended the series

private:
    void Step();
    void Take(const std::function<std::optional<QDeadlineTimer>()> &step);
    void Arm(QDeadlineTimer due);

    SeriesEngine *engine_ = nullptr;
    QTimer timer_;
    QDeadlineTimer due_;
};
