/*
 * Echoes whatever reaches the pseudo-terminal's master, from a thread that sleeps in poll until
 * characters or the stop event arrive. The destructor signals that event and joins the thread
 * before closing the descriptors it uses.
 */
#include "EchoLine.h"

#include <cstdint>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

EchoLine::EchoLine() : stopFd_(eventfd(0, EFD_CLOEXEC)) {
    char name[128] = {};
    termios raw{};
    cfmakeraw(&raw);
    // On failure path_ stays empty and master_ stays -1, which poll ignores.
    if (openpty(&master_, &slave_, name, &raw, nullptr) == 0)
        path_ = QString::fromLocal8Bit(name);
    thread_ = std::thread([this] { Run(); });
}

EchoLine::~EchoLine() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(stopFd_, &one, sizeof one);
    thread_.join();
    close(master_);
    close(slave_);
    close(stopFd_);
}

void EchoLine::Run() {
    pollfd fds[2] = {{master_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    char buffer[256];
    while (poll(fds, 2, -1) >= 0 && !(fds[1].revents & POLLIN)) {
        if (!(fds[0].revents & POLLIN))
            continue;
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0 && write(master_, buffer, n) != n)
            return;
    }
}
