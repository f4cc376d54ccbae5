#pragma once

// Sets the line's speed to any rate the driver accepts, not only the classic ones.
// Returns 0, or -1 with errno set.
int SetArbitraryBaud(int fd, int rate);
