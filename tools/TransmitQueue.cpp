/*
 * Paces outgoing characters on times the caller supplies. The calls form a cycle: release moves
 * due texts into the queue, ready gives the burst to write, consume drops what was written, and
 * nextEvent tells when to come back. Only the head has a due time; the delay of a character behind
 * it starts when it becomes the head.
 */
#include "TransmitQueue.h"

#include <algorithm>

void TransmitQueue::push(const std::string &text, int charDelayMs, Clock::time_point now) {
    if (text.empty())
        return;
    // A busy queue keeps its head's due time.
    if (queue_.empty())
        headDue_ = now + std::chrono::milliseconds(charDelayMs);
    for (const char c : text)
        queue_.push_back({c, charDelayMs});
}

void TransmitQueue::schedule(const std::string &text, int charDelayMs, Clock::time_point at) {
    if (!text.empty())
        scheduled_.push_back({at, text, charDelayMs});
}

void TransmitQueue::release(Clock::time_point now) {
    // A stable sort keeps texts due at the same time in the order they were scheduled.
    std::stable_sort(scheduled_.begin(), scheduled_.end(),
                     [](const Scheduled &a, const Scheduled &b) { return a.at < b.at; });
    auto due = scheduled_.begin();
    for (; due != scheduled_.end() && due->at <= now; ++due)
        push(due->text, due->charDelayMs, now);
    scheduled_.erase(scheduled_.begin(), due);
}

std::string TransmitQueue::ready(Clock::time_point now) const {
    if (queue_.empty() || headDue_ > now)
        return {};
    std::string burst{queue_.front().c};
    // Delays of 0, 0, 5 and 0 ms give a burst of two.
    for (auto next = queue_.begin() + 1; next != queue_.end() && next->delayMs <= 0; ++next)
        burst += next->c;
    return burst;
}

void TransmitQueue::consume(std::size_t count, Clock::time_point now) {
    // The count must not exceed the queue's length.
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
    if (!queue_.empty())
        headDue_ = now + std::chrono::milliseconds(queue_.front().delayMs);
}

bool TransmitQueue::empty() const {
    return queue_.empty();
}

std::optional<TransmitQueue::Clock::time_point> TransmitQueue::nextEvent() const {
    std::optional<Clock::time_point> next;
    if (!queue_.empty())
        next = headDue_;
    for (const auto &item : scheduled_)
        if (!next || item.at < *next)
            next = item.at;
    return next;
}

void TransmitQueue::clear() {
    queue_.clear();
    scheduled_.clear();
}
