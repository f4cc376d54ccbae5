#pragma once

// The window's program and the stop signals: SIGTERM, SIGINT and SIGHUP (`kill`, Ctrl+C in the
// terminal that started it, the end of the session) close its windows as their frames' close
// boxes would, on the window's thread, instead of ending the program where it stands: a series
// ends between two exchanges, and the port is released as it was found, open to others again.
// A signal ignored at start (nohup) stays ignored. Each system has its own; a Windows program
// with windows receives none of them, and installs nothing.
void CloseWindowsOnStopSignals();
