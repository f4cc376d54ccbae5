/*
 * Opens a pseudo-terminal pair, puts both ends in raw mode and hands out the master descriptor and
 * the slave's path. The constructor either finishes every step or closes what it opened and
 * throws.
 */
#include "PseudoTerminal.h"

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace {

// Reads errno, so call it before anything that could overwrite it.
[[noreturn]] void throwErrno(const char *what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void makeRaw(int fd) {
    termios mode{};
    if (tcgetattr(fd, &mode) != 0)
        throwErrno("tcgetattr");
    cfmakeraw(&mode);
    if (tcsetattr(fd, TCSANOW, &mode) != 0)
        throwErrno("tcsetattr");
}

// Reads the current flags first, because the set command replaces them all.
void addFlags(int fd, int getCommand, int setCommand, int flags) {
    const int current = fcntl(fd, getCommand);
    if (current < 0 || fcntl(fd, setCommand, current | flags) < 0)
        throwErrno("fcntl");
}

} // namespace

PseudoTerminal::PseudoTerminal() {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0)
        throwErrno("openpty");
    try {
        char path[128];
        if (ptsname_r(master_, path, sizeof path) != 0)
            throwErrno("ptsname_r");
        slavePath_ = path;
        makeRaw(slave_);
        makeRaw(master_);
        addFlags(master_, F_GETFL, F_SETFL, O_NONBLOCK);
        addFlags(master_, F_GETFD, F_SETFD, FD_CLOEXEC);
        addFlags(slave_, F_GETFD, F_SETFD, FD_CLOEXEC);
    } catch (...) {
        // The destructor does not run when the constructor throws, so the descriptors must be
        // closed here.
        close();
        throw;
    }
}

PseudoTerminal::~PseudoTerminal() {
    close();
}

int PseudoTerminal::master() const {
    return master_;
}

const std::string &PseudoTerminal::slavePath() const {
    return slavePath_;
}

bool PseudoTerminal::isOpen() const {
    return master_ >= 0;
}

void PseudoTerminal::close() {
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
    // A later close, such as the destructor's, then skips numbers the system may have reused.
    master_ = -1;
    slave_ = -1;
}
