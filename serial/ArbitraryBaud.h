#pragma once

// The line's modes as <termios.h> holds them, without its speed fields.
struct LineModes {
    unsigned iflag = 0;
    unsigned oflag = 0;
    unsigned cflag = 0;
    unsigned lflag = 0;
    unsigned char line = 0;
    unsigned char cc[19] = {}; // the control characters that the system's call carries
};

// Applies `modes` and a speed of any rate the driver accepts, not only the classic ones, in one
// call. Unlike tcsetattr(), it does not fail when the driver keeps a mode of its own (a
// pseudo-terminal has no parity bit). Returns 0, or -1 with errno set.
int SetModesAndBaud(int fd, const LineModes &modes, int rate);

// Reads the modes and the output speed as the driver kept them, which the call above does not
// tell: a driver that cannot give a rate or a frame keeps another one and still succeeds.
// Returns 0, or -1 with errno set.
int GetModesAndBaud(int fd, LineModes &modes, int &rate);
