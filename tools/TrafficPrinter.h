#pragma once

#include "BoardSimulator.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

// Prints the board's traffic, one line per burst: characters going the same way with less
// than a short gap between them.
class TrafficPrinter {
public:
    using Clock = BoardSimulator::Clock;
    using Entry = BoardSimulator::LogEntry;

    TrafficPrinter(std::ostream &out, Clock::time_point origin);
    ~TrafficPrinter(); // stops
    TrafficPrinter(const TrafficPrinter &) = delete;
    TrafficPrinter &operator=(const TrafficPrinter &) = delete;

    void start();
    void stop();                  // prints what is pending first
    void add(const Entry &entry); // from any thread
    // Prints a line of its own, after the pending burst.
    void note(const std::string &text);

private:
    void run();
    void take(const Entry &entry);
    void flush();
    std::string label(BoardSimulator::Direction direction) const;

    static constexpr std::chrono::milliseconds gap{30};

    std::ostream &out_;
    Clock::time_point origin_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Entry> pending_;
    bool stopping_ = false;
    std::thread thread_;

    // Owned by the printing thread.
    bool open_ = false;
    BoardSimulator::Direction direction_{};
    Clock::time_point first_;
    Clock::time_point last_;
    std::string text_;
};
