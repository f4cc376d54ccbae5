#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class SerialLine;

// The lights' thread of an open line, one class on both systems, owned by the line: it watches
// the line for received characters and for the transmit buffer running empty, and keeps the
// receive and transmit light states. It never reads data, so every received character stays
// for the window's reads. After each change it signals the line's `notify` handle, which the
// window's thread waits on beside its own reads and writes. Each system defines it in a file
// of its own: LineWatcherLinux.cpp polls the descriptor and is woken through an eventfd;
// LineWatcherWindows.cpp waits with an overlapped WaitCommEvent, or reads the line's counts on a
// device that gives no line events, and is stopped by an event.
class LineWatcher {
public:
    // A handle of the system's own, as an integer wide enough for either, the way Qt carries
    // socket descriptors: a descriptor on Linux, a HANDLE on Windows.
    using SystemHandle = std::intptr_t;

    // Watches `device`, the open device of `line`, and signals `notify` (an eventfd, or a
    // manual-reset event) after each change of a light. Raises the serial layer's open error
    // when the watching cannot start.
    LineWatcher(const SerialLine &line, SystemHandle device, SystemHandle notify);
    ~LineWatcher(); // stops and joins the thread
    LineWatcher(const LineWatcher &) = delete;
    LineWatcher &operator=(const LineWatcher &) = delete;

    bool Rx() const { return rx_; }
    bool Tx() const { return tx_; }
    // The device has gone (hung up, or neither its events nor its counts can be had): the thread
    // no longer watches.
    bool HungUp() const { return hungUp_; }

    // Called by the window's thread after a read: darkens the receive light when nothing is
    // left waiting. True when a light changed.
    bool ReadFinished();
    // Called by the window's thread when a write starts: lights the transmit light.
    void WriteStarted() { tx_ = true; }
    // Called by the window's thread when the write has returned: darkens the transmit light at
    // once when the line's transmit buffer is already empty (the thread's own notice of it may
    // have come before the light), else leaves it to the thread. True when a light changed.
    bool WriteFinished();

private:
    // The system's own state: its handles and waits, and what only its thread needs.
    struct Native;

    void Run();
    void Notify();
    void CheckReceived();
    void CheckTransmitted();

    const SerialLine &line_;
    std::unique_ptr<Native> native_;
    std::mutex mutex_; // orders the receive-light decisions of the two threads
    std::atomic<bool> rx_{false};
    std::atomic<bool> tx_{false};
    std::atomic<bool> hungUp_{false};
    std::thread thread_;
};
