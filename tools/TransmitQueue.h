#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

// Characters waiting to be sent, each after its own delay, plus texts scheduled for later.
class TransmitQueue {
public:
    using Clock = std::chrono::steady_clock;

    void push(const std::string &text, int charDelayMs, Clock::time_point now);
    void schedule(const std::string &text, int charDelayMs, Clock::time_point at);
    // Moves the scheduled texts whose time has come into the queue.
    void release(Clock::time_point now);
    // The characters that may be written now, as one burst.
    std::string ready(Clock::time_point now) const;
    // Drops the first `count` characters, which were written at `now`.
    void consume(std::size_t count, Clock::time_point now);
    // True when nothing waits to be sent; scheduled texts do not count.
    bool empty() const;
    std::optional<Clock::time_point> nextEvent() const;
    void clear();

private:
    struct Pending {
        char c;
        int delayMs;
    };
    struct Scheduled {
        Clock::time_point at;
        std::string text;
        int charDelayMs;
    };

    std::deque<Pending> queue_;
    Clock::time_point headDue_;
    std::vector<Scheduled> scheduled_;
};
