/*
 * Opens a raw pseudo-terminal pair, sends and reads through its master end, and closes both ends
 * on hang-up or destruction.
 */
#include "PtyPeer.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyPeer::PtyPeer() {
    char name[128] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&master_, &slave_, name, &raw, nullptr) == 0)
        path_ = QString::fromLocal8Bit(name);
    fcntl(master_, F_SETFL, O_NONBLOCK);
}

PtyPeer::~PtyPeer() {
    HangUp();
}

void PtyPeer::Send(const QByteArray &bytes) {
    [[maybe_unused]] const ssize_t n = write(master_, bytes.constData(), bytes.size());
}

QByteArray PtyPeer::Receive(int waitMs) {
    QByteArray got;
    pollfd fd = {master_, POLLIN, 0};
    while (poll(&fd, 1, waitMs) > 0 && (fd.revents & POLLIN)) {
        char buffer[256];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, n);
        // After the first bytes, a gap of 20 ms ends the reading, so a reply costs no second full
        // wait.
        waitMs = 20;
    }
    return got;
}

void PtyPeer::HangUp() {
    if (master_ >= 0)
        close(master_);
    if (slave_ >= 0)
        close(slave_);
    // Destruction after an explicit HangUp then closes nothing twice.
    master_ = slave_ = -1;
}
