#pragma once

#include <QtGlobal>

// SIGINT, SIGTERM and SIGHUP (unless ignored at start) end a series between two exchanges: the
// exchange under way finishes and its row is written whole. On Windows, Ctrl+C and Ctrl+Break
// do, reported as SIGINT and SIGBREAK. Wait() lets the lockout timer tick meanwhile. Each system
// has its own.
class StopSignals {
public:
    StopSignals();        // installs the handlers
    int Received() const; // the signal that came, or 0
    // Runs the event loop for `ms` milliseconds, or until a signal comes.
    void Wait(qint64 ms) const;
};
