#pragma once

#include "CliOptions.h"

class Session;

// One exchange, or a series of them at a fixed interval, with its rows in a CSV file, its
// text on the standard output and, on a terminal, a progress line. Returns the exit status.
int RunExchanges(Session &session, const CliOptions &options);
