#pragma once

#include <string>

// A raw pseudo-terminal pair. The master is the board's end of the line; the slave path is
// what the PC program opens. The slave stays open here for the pair's whole life: on Linux the
// master otherwise reports hang-up (POLLHUP, EIO) whenever no PC program has the slave open.
class PseudoTerminal {
public:
    // Throws std::system_error when no pseudo-terminal can be had.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    int master() const; // non-blocking; -1 once closed
    const std::string &slavePath() const;
    bool isOpen() const;
    // Closes both ends here, so that the PC side sees the line vanish.
    void close();

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};
