/*
 * Carries a line's modes and speed between a plain struct and the kernel's termios2, one function
 * writing them with TCSETS2 and the other reading them with TCGETS2.
 */
#include "ArbitraryBaud.h"

// termios2 lives in the kernel's headers, which clash with <termios.h>: kept in a file of its own.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <cstring>

extern "C" int ioctl(int fd, unsigned long request, ...);

// Both copies below move the whole array, so unequal sizes would overrun one side.
static_assert(sizeof(LineModes::cc) == sizeof(termios2::c_cc));

int SetModesAndBaud(int fd, const LineModes &modes, int rate) {
    struct termios2 tio {};
    tio.c_iflag = modes.iflag;
    tio.c_oflag = modes.oflag;
    tio.c_cflag = modes.cflag;
    tio.c_lflag = modes.lflag;
    tio.c_line = modes.line;
    std::memcpy(tio.c_cc, modes.cc, sizeof tio.c_cc);
    // The old speed code must be cleared first: BOTHER, which makes the kernel read c_ospeed as a
    // plain number, would otherwise merge with it.
    tio.c_cflag &= ~CBAUD;
    tio.c_cflag |= BOTHER;
    tio.c_cflag &= ~(CBAUD << IBSHIFT);
    tio.c_cflag |= BOTHER << IBSHIFT;
    tio.c_ispeed = static_cast<speed_t>(rate);
    tio.c_ospeed = static_cast<speed_t>(rate);
    return ioctl(fd, TCSETS2, &tio);
}

int GetModesAndBaud(int fd, LineModes &modes, int &rate) {
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return -1;
    modes.iflag = tio.c_iflag;
    modes.oflag = tio.c_oflag;
    modes.cflag = tio.c_cflag;
    modes.lflag = tio.c_lflag;
    modes.line = tio.c_line;
    std::memcpy(modes.cc, tio.c_cc, sizeof tio.c_cc);
    rate = static_cast<int>(tio.c_ospeed);
    return 0;
}
