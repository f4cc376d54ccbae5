#pragma once

#include <functional>
#include <sys/stat.h>

// Linux: a node of the file system opened only once it has been judged. It is held meanwhile by
// a path-only descriptor (O_PATH), which reads and writes nothing, not even on a device, and
// stands for that one node whatever is renamed meanwhile; it is judged through that descriptor's
// status, then opened through that same descriptor (/proc/self/fd). What is opened is the very
// node that was judged, and a refused node is never opened, not even briefly: opening may raise
// a terminal's DTR, arm a watchdog or wait on a pipe. The serial line and the door of the files
// both open this way, each with its own rules.

// Opens with `flags` the node that the path-only descriptor `node` stands for, once `judge` has
// accepted its status; `judge` raises to refuse it. Returns the new descriptor, or -1 with errno
// when the status cannot be had or the node cannot be opened.
int OpenJudgedNode(int node, int flags, const std::function<void(const struct stat &)> &judge);
