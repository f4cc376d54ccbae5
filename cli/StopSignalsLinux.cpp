/*
 * Turns stop signals into a flag to poll and a byte in a pipe that wakes a waiting event loop. The
 * handler sets both; Wait watches the pipe's read end beside a timer. The state belongs to the
 * process, not to one StopSignals object.
 */
#include "StopSignals.h"

#include "FileDoor.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t received = 0;
int wakeWrite = -1;
int wakeRead = -1;

void Caught(int signal) {
    // The flag is set before the byte is written, so a loop woken by the pipe already finds it.
    received = signal;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(wakeWrite, &byte, 1);
}

} // namespace

StopSignals::StopSignals() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead = fds[0];
        wakeWrite = fds[1];
    }
    struct sigaction action {};
    action.sa_handler = Caught;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    FileDoor::StopWhen([] { return static_cast<int>(received); });
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A hang-up ignored at start (nohup) stays ignored: the run outlives its terminal.
        struct sigaction before {};
        if (signal == SIGHUP && sigaction(SIGHUP, nullptr, &before) == 0 &&
            before.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

int StopSignals::Received() const {
    return received;
}

void StopSignals::Wait(qint64 ms) const {
    if (received || ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    // The byte is never read out, so a signal that comes between the check above and exec() still
    // ends the loop at once.
    QSocketNotifier wake(wakeRead, QSocketNotifier::Read);
    QObject::connect(&wake, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    loop.exec();
}
