#pragma once

#include "CliOptions.h"

class Session;

// One exchange, or a series of them at a fixed interval: without --csv each one's text on the
// standard output; with it, its rows in the CSV file and, on a terminal, a progress line.
// Every exchange on the wire has its row: a journal that fails stops the series only once the
// row is written; a chart that fails never stops it. Returns the exit status.
int RunExchanges(Session &session, const CliOptions &options);
