#pragma once

#include <QStringList>

// velanor-cli: the window's commands from the command line, one exchange or a series, the
// board's conformance run and the chart of a series' file. Runs the program for its arguments
// (the program's name left out) and returns its exit status (ExitStatus.h); a Qt Core application
// must exist.
int RunProgram(const QStringList &arguments);
