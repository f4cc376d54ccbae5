/*
 * Collects log entries and prints them as quoted, time-stamped bursts on a thread of its own. add
 * queues an entry under the mutex and wakes run, which passes it to take; take either extends the
 * open burst or flushes it and opens a new one. take and flush do not lock, so their callers must
 * hold the mutex.
 */
#include "TrafficPrinter.h"

#include <cstdio>

namespace {

std::string quoted(const std::string &text) {
    std::string result = "\"";
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and print as more than two
        // hex digits.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r')
            result += "\\r";
        else if (c == '\n')
            result += "\\n";
        else if (c == '"' || c == '\\')
            result += std::string{'\\', c};
        else if (byte < 0x20 || byte > 0x7E) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            result += escaped;
        } else
            result += c;
    }
    return result + "\"";
}

} // namespace

TrafficPrinter::TrafficPrinter(std::ostream &out, Clock::time_point origin)
    : out_(out), origin_(origin) {}

TrafficPrinter::~TrafficPrinter() {
    stop();
}

void TrafficPrinter::start() {
    stopping_ = false;
    thread_ = std::thread(&TrafficPrinter::run, this);
}

void TrafficPrinter::stop() {
    if (!thread_.joinable())
        return;
    {
        // Without the lock, run could test the flag, miss the notification and then wait for good.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void TrafficPrinter::add(const Entry &entry) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(entry);
    }
    changed_.notify_all();
}

void TrafficPrinter::note(const std::string &text) {
    std::lock_guard lock(mutex_);
    flush();
    out_ << text << std::endl;
}

void TrafficPrinter::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // An open burst needs a timed wait, since silence alone must end it.
        if (pending_.empty() && open_)
            changed_.wait_until(lock, last_ + gap);
        else if (pending_.empty())
            changed_.wait(lock);
        for (; !pending_.empty(); pending_.pop_front())
            take(pending_.front());
        // The wait can end early, so the time is checked again.
        if (open_ && Clock::now() >= last_ + gap)
            flush();
    }
    // Entries queued while the thread was being told to stop are still printed.
    for (; !pending_.empty(); pending_.pop_front())
        take(pending_.front());
    flush();
}

void TrafficPrinter::take(const Entry &entry) {
    // The gap counts from the latest character: entries at 0, 20 and 45 ms make one burst, and one
    // at 75 ms starts another.
    const bool joins = open_ && entry.direction == direction_ && entry.time - last_ < gap;
    if (!joins) {
        flush();
        open_ = true;
        direction_ = entry.direction;
        first_ = entry.time;
    }
    last_ = entry.time;
    text_ += entry.ch;
}

void TrafficPrinter::flush() {
    if (!open_)
        return;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(first_ - origin_).count();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%8lld ms] ", static_cast<long long>(ms));
    out_ << stamp << label(direction_) << " : " << quoted(text_) << std::endl;
    open_ = false;
    text_.clear();
}

std::string TrafficPrinter::label(BoardSimulator::Direction direction) const {
    switch (direction) {
    case BoardSimulator::Direction::Received:
        return "PC -> carte";
    case BoardSimulator::Direction::Sent:
        return "carte -> PC";
    case BoardSimulator::Direction::Ignored:
        return "carte ignore";
    }
    return {};
}
