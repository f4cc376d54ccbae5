#pragma once

#include "CliOptions.h"

class Session;

// Runs each exchange once against the board and checks it against the window's rules: the
// echo, the length and digits of each reply, the time-outs, and nothing left over after the
// exchange. Prints one row per exchange; returns 0 when the board conforms, else 1.
int RunConformance(Session &session, const CliOptions &options);
