#pragma once

// What velanor-cli's exit status tells the caller, and how a series judges its rows (a
// series ends with its gravest). OptionTable's Statuses() says it in French for
// --help, the manual page and the README.
enum class ExitStatus {
    Done = 0,
    TransmissionFailed = 1, // no echo or a wrong echo; a board that does not conform
    CommandLine = 2,        // also one file for two uses, or no port to open
    Port = 3,               // the port, or a settings file that cannot be read
    File = 4,               // a CSV, chart or journal that cannot be read or written
    Reply = 5,              // a short, missing or unreadable reply
};

constexpr int Code(ExitStatus status) {
    return static_cast<int>(status);
}

// A series ends with the gravest status among its rows', from the least grave up; a port error
// ends it apart.
inline constexpr ExitStatus SeriesGravity[] = {ExitStatus::Done, ExitStatus::Reply,
                                               ExitStatus::TransmissionFailed};

// A run that signal N stopped ends as the shell reports a process killed by it.
constexpr int SignalCode(int signal) {
    return 128 + signal;
}
