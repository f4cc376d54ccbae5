// Windows: a program with windows gets no stop signal; closing it goes through its windows.

#include "WindowStop.h"

void CloseWindowsOnStopSignals() {}
