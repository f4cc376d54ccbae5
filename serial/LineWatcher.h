#pragma once

#include <atomic>
#include <mutex>
#include <thread>

class TermiosLine;

// The serial layer's event thread: it watches the open line for received characters and for
// the transmit buffer running empty, and keeps the receive and transmit light states. It never
// reads data, so every received character stays for the window's reads. After each change it
// writes to `notifyFd` (an eventfd), which the window's thread drains.
class LineWatcher {
public:
    // Raises the serial layer's open error when the thread cannot be started.
    LineWatcher(const TermiosLine &line, int notifyFd);
    ~LineWatcher(); // stops and joins the thread
    LineWatcher(const LineWatcher &) = delete;
    LineWatcher &operator=(const LineWatcher &) = delete;

    bool Rx() const { return rx_; }
    bool Tx() const { return tx_; }
    bool HungUp() const { return hungUp_; }

    // Called by the window's thread after a read: darkens the receive light when nothing is
    // left waiting. True when a light changed.
    bool ReadFinished();
    // Called by the window's thread when a write starts: lights the transmit light.
    void WriteStarted();
    // Called by the window's thread when the write has returned: darkens the transmit light at
    // once when the line's transmit buffer is already empty, else leaves it to the thread. True
    // when a light changed.
    bool WriteFinished();

private:
    void Run();
    void Wake();
    void Notify();
    void CheckReceived();
    void CheckTransmitted();

    const TermiosLine &line_;
    int notifyFd_;
    int wakeFd_ = -1;
    std::mutex mutex_; // orders the receive-light decisions of the two threads
    std::atomic<bool> rx_{false};
    std::atomic<bool> tx_{false};
    std::atomic<bool> rxArmed_{true};
    std::atomic<bool> hungUp_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
