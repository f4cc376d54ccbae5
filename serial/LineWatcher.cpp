#include "LineWatcher.h"

#include "Exception.h"
#include "TermiosLine.h"

#include <cerrno>
#include <cstdint>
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

LineWatcher::LineWatcher(const TermiosLine &line, int notifyFd)
    : line_(line), notifyFd_(notifyFd), wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (wakeFd_ < 0)
        RaiseComError(ComError::OpenFailed, errno);
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error &error) {
        close(wakeFd_);
        RaiseComError(ComError::OpenFailed, error.code().value());
    }
}

LineWatcher::~LineWatcher() {
    stop_ = true;
    Wake();
    thread_.join();
    close(wakeFd_);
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
    if (!rxArmed_.exchange(true))
        Wake();
    return rx_.exchange(false);
}

void LineWatcher::WriteStarted() {
    tx_ = true;
}

bool LineWatcher::WriteFinished() {
    if (hungUp_ || line_.OutputCount() == 0)
        return tx_.exchange(false);
    Wake();
    return false;
}

void LineWatcher::Wake() {
    Signal(wakeFd_);
}

void LineWatcher::Notify() {
    Signal(notifyFd_);
}

void LineWatcher::Run() {
    while (!stop_) {
        // A hung-up descriptor reports POLLHUP whatever is asked of it: it is left out of
        // the wait so that the thread sleeps instead of spinning.
        const bool watchLine = rxArmed_ && !hungUp_;
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {watchLine ? line_.Fd() : -1, POLLIN, 0}};
        const int timeout = tx_ ? TransmitCheckMs : -1;
        if (poll(fds, 2, timeout) < 0)
            continue;
        if (fds[0].revents & POLLIN)
            Drain(wakeFd_);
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
        rxArmed_ = false;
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
