/*
 * Runs the simulated board until a stop signal arrives, applying switches from the command line
 * and then from standard input. main parses the arguments and blocks the signals, runBoard sets up
 * the board and the printer and starts them, and serve waits in poll until it is time to stop
 * them. The exit code is 2 for a bad argument and 1 when setting up fails.
 */
#include "BoardCommandLine.h"
#include "BoardSimulator.h"
#include "TrafficPrinter.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <pthread.h>
#include <sstream>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// Signals are taken through a signalfd, so they must be blocked before any thread starts.
int blockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&signals, signal);
    // A new thread inherits this mask, so the threads started later leave these signals to the
    // descriptor too.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signalfd(-1, &signals, SFD_CLOEXEC);
}

bool createLink(const std::string &link, const std::string &target) {
    struct stat existing {};
    // lstat looks at the link itself, so a dangling one is found as well. Only a symbolic link is
    // removed; an ordinary file stays and makes symlink fail.
    if (lstat(link.c_str(), &existing) == 0 && S_ISLNK(existing.st_mode))
        unlink(link.c_str());
    if (symlink(target.c_str(), link.c_str()) == 0)
        return true;
    std::cerr << "velanor-board : lien " << link << " impossible : " << std::strerror(errno)
              << '\n';
    return false;
}

// Applies the switches typed on one line of standard input, on top of the faults in force
// (one-shot faults may have cleared since the previous line).
void applyLine(const std::string &line, BoardCommandLine &commandLine, BoardSimulator &board,
               TrafficPrinter &printer) {
    commandLine.setFaults(board.faults());
    std::istringstream words(line);
    std::string word;
    std::string errors;
    // A bad word is reported but does not keep the words after it from being applied.
    while (words >> word)
        if (const auto error = commandLine.apply(word); !error.empty())
            errors += "# " + error + '\n';
    commandLine.applyTo(board);
    // Each error ends with a line break and note adds its own, so the last one is dropped.
    printer.note(errors.empty() ? "# réglages appliqués" : errors.substr(0, errors.size() - 1));
}

// A board started in the background of a terminal must not read it: it would be stopped.
bool ownsStandardInput() {
    // Input that is not a terminal, such as a pipe, may be read from the background.
    return isatty(STDIN_FILENO) == 0 || tcgetpgrp(STDIN_FILENO) == getpgrp();
}

// Waits for a stop signal while applying the lines typed on standard input.
void serve(int signals, BoardCommandLine &commandLine, BoardSimulator &board,
           TrafficPrinter &printer) {
    pollfd fds[2] = {{signals, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    std::string typed;
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // A stop signal wins over typed input when both are ready.
        if (fds[0].revents & POLLIN)
            return;
        if (!(fds[1].revents & (POLLIN | POLLHUP)))
            continue;
        char buffer[512];
        const ssize_t count = ownsStandardInput() ? read(STDIN_FILENO, buffer, sizeof buffer) : 0;
        if (count <= 0) {
            // poll skips a negative descriptor. Without this, end of input would wake the loop
            // again and again; now only the signals are awaited.
            fds[1].fd = -1;
            continue;
        }
        typed.append(buffer, static_cast<std::size_t>(count));
        // One read may hold several lines or part of one. An unfinished tail stays in the buffer
        // until a later read brings its line break.
        for (auto end = typed.find('\n'); end != std::string::npos; end = typed.find('\n')) {
            applyLine(typed.substr(0, end), commandLine, board, printer);
            typed.erase(0, end + 1);
        }
    }
}

int runBoard(BoardCommandLine &commandLine, int signals) {
    BoardSimulator board;
    commandLine.applyTo(board);
    std::cout << board.slavePath() << std::endl;
    const auto &link = commandLine.setup().linkPath;
    if (!link.empty() && !createLink(link, board.slavePath()))
        return 1;
    TrafficPrinter printer(std::cout, BoardSimulator::Clock::now());
    board.setLogListener([&printer](const BoardSimulator::LogEntry &entry) { printer.add(entry); });
    printer.start();
    board.start();
    serve(signals, commandLine, board, printer);
    // The board's listener feeds the printer, so the board stops first: an entry added after the
    // printer's last pass would not be printed.
    board.stop();
    printer.stop();
    if (!link.empty())
        unlink(link.c_str());
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    BoardCommandLine commandLine;
    for (int i = 1; i < argc; ++i) {
        if (const auto error = commandLine.apply(argv[i]); !error.empty()) {
            std::cerr << "velanor-board : " << error << " (--help pour l'aide)\n";
            return 2;
        }
    }
    if (commandLine.setup().help) {
        std::cout << BoardCommandLine::usage();
        return 0;
    }
    const int signals = blockStopSignals();
    if (signals < 0) {
        std::cerr << "velanor-board : signalfd : " << std::strerror(errno) << '\n';
        return 1;
    }
    // Starting a thread, among other steps, reports failure as std::system_error.
    try {
        return runBoard(commandLine, signals);
    } catch (const std::system_error &error) {
        std::cerr << "velanor-board : " << error.what() << '\n';
        return 1;
    }
}
