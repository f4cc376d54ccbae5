// Linux: the handler writes a byte to a pipe, which the window's thread watches.

#include "WindowStop.h"

#include <QApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int wakeWrite = -1;

// Does only what a signal handler may: write() is async-signal-safe, and errno is restored for the
// code that was interrupted.
void Caught(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(wakeWrite, &byte, 1);
    errno = saved;
}

} // namespace

void CloseWindowsOnStopSignals() {
    int fds[2];
    // Non-blocking at both ends: a full pipe cannot hang the handler, and the draining loop below
    // ends once the pipe is empty. If no pipe can be made, the signals keep their former effect.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    wakeWrite = fds[1];
    auto *notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [wakeRead = fds[0]] {
        char bytes[64];
        // Empties the pipe, or the notifier would fire again; several signals waiting together
        // close the windows once.
        while (read(wakeRead, bytes, sizeof bytes) > 0) {
        }
        QApplication::closeAllWindows();
    });
    struct sigaction action {};
    action.sa_handler = Caught;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}
