#include "LineWatcher.h"

#include "EComPort.h"
#include "SerialLine.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace {

void Signal(int fd) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(fd, &one, sizeof one);
}

void Drain(int fd) {
    std::uint64_t value = 0;
    [[maybe_unused]] const ssize_t n = read(fd, &value, sizeof value);
}

// How long the thread waits between two looks at a transmit buffer that is not yet empty.
constexpr int TransmitCheckMs = 5;

} // namespace

struct LineWatcher::Native {
    int device = -1;
    int notify = -1;
    int wake = -1;                   // an eventfd: the window's thread wakes the thread with it
    std::atomic<bool> rxArmed{true}; // the thread watches the line for received characters
    std::atomic<bool> stop{false};

    ~Native() {
        if (wake >= 0)
            close(wake);
    }
};

LineWatcher::LineWatcher(const SerialLine &line, SystemHandle device, SystemHandle notify)
    : line_(line), native_(std::make_unique<Native>()) {
    native_->device = static_cast<int>(device);
    native_->notify = static_cast<int>(notify);
    native_->wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (native_->wake < 0)
        RaiseComError(ComError::OpenFailed, errno);
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error &error) {
        RaiseComError(ComError::OpenFailed, error.code().value());
    }
}

LineWatcher::~LineWatcher() {
    native_->stop = true;
    Signal(native_->wake);
    thread_.join();
}

bool LineWatcher::ReadFinished() {
    std::lock_guard lock(mutex_);
    try {
        if (hungUp_ || line_.InputCount() > 0)
            return false;
    } catch (...) {
        return false; // the read that follows reports the lost device
    }
    // The thread sleeps without the line while the light is lit: only then must it be woken
    // to watch the line again.
    if (!native_->rxArmed.exchange(true))
        Signal(native_->wake);
    return rx_.exchange(false);
}

bool LineWatcher::WriteFinished() {
    if (hungUp_ || line_.OutputCount() == 0)
        return tx_.exchange(false);
    Signal(native_->wake);
    return false;
}

void LineWatcher::Notify() {
    Signal(native_->notify);
}

void LineWatcher::Run() {
    Native &native = *native_;
    while (!native.stop) {
        // A hung-up descriptor reports POLLHUP whatever is asked of it: it is left out of
        // the wait so that the thread sleeps instead of spinning.
        const bool watchLine = native.rxArmed && !hungUp_;
        pollfd fds[2] = {{native.wake, POLLIN, 0}, {watchLine ? native.device : -1, POLLIN, 0}};
        const int timeout = tx_ ? TransmitCheckMs : -1;
        if (poll(fds, 2, timeout) < 0)
            continue;
        if (fds[0].revents & POLLIN)
            Drain(native.wake);
        if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            hungUp_ = true;
            Notify();
        } else if (fds[1].revents & POLLIN) {
            CheckReceived();
        }
        if (tx_)
            CheckTransmitted();
    }
}

void LineWatcher::CheckReceived() {
    std::lock_guard lock(mutex_);
    int waiting = 0;
    try {
        waiting = line_.InputCount();
    } catch (...) {
        hungUp_ = true;
        Notify();
        return;
    }
    if (waiting > 0) {
        native_->rxArmed = false;
        if (!rx_.exchange(true))
            Notify();
    }
}

void LineWatcher::CheckTransmitted() {
    if (hungUp_ || line_.OutputCount() == 0) {
        tx_ = false;
        Notify();
    }
}
