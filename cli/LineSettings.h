#pragma once

#include "CliOptions.h"
#include "ComSettings.h"

#include <QString>

// The line's settings for one run: the configuration file's section [ComPort1], read once, then
// the command line's settings over them. No port is ever assumed: a --config that names no file,
// or no port anywhere, is an error that says what to do.
struct LineSettings {
    TComSettings settings;
    PortOrigin origin = PortOrigin::SharedSettingsFile; // the file's writers', or User: --port
    QString error; // empty when the settings may be used; nothing may be opened otherwise

    // Raises Exception when the file exists but cannot be read.
    static LineSettings Resolve(const CliOptions &options);
};
