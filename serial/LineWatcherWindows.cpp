#include "LineWatcher.h"

#include "EComPort.h"
#include "SerialLine.h"
#include "WinLine.h"

#include <system_error>
#include <windows.h>

namespace {

// The line events that the lights follow.
constexpr DWORD WatchedEvents = EV_RXCHAR | EV_TXEMPTY | EV_RXFLAG | EV_RLSD | EV_RX80FULL;

// How long stopping waits for the cancelled event wait to end.
constexpr DWORD StopWaitMs = 1000;

// How often the counts are read on a device that gives no line events: often enough for a light
// to follow a reply of a few characters, at a cost of one call to the driver each time.
constexpr DWORD CountCheckMs = 10;

enum class WaitEnd { Events, Stopped, Failed };

// One overlapped WaitCommEvent on `device`, ended early by `stop`. A wait that `stop` ended and
// whose cancellation outlived StopWaitMs sets `abandoned`: the system may still write to
// `overlapped`.
WaitEnd WaitForEvents(HANDLE device, HANDLE stop, OVERLAPPED &overlapped, DWORD &mask,
                      bool &abandoned) {
    DWORD unused = 0;
    ResetEvent(overlapped.hEvent);
    if (WaitCommEvent(device, &mask, &overlapped))
        return WaitEnd::Events;
    if (GetLastError() != ERROR_IO_PENDING)
        return WaitEnd::Failed;
    const HANDLE waits[2] = {stop, overlapped.hEvent};
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
        // A new mask ends the wait; cancelling it makes sure.
        SetCommMask(device, 0);
        CancelIoEx(device, &overlapped);
        abandoned = WaitForSingleObject(overlapped.hEvent, StopWaitMs) != WAIT_OBJECT_0;
        return WaitEnd::Stopped;
    }
    return GetOverlappedResult(device, &overlapped, &unused, FALSE) ? WaitEnd::Events
                                                                    : WaitEnd::Failed;
}

bool ReadCounts(HANDLE device, COMSTAT &status) {
    DWORD errors = 0;
    return ClearCommError(device, &errors, &status) != FALSE;
}

} // namespace

struct LineWatcher::Native {
    HANDLE device = INVALID_HANDLE_VALUE;
    HANDLE notify = nullptr;
    HANDLE stop = nullptr; // manual reset: tells the thread to end
    OVERLAPPED waiting{};  // the thread's WaitCommEvent
    // Set by the thread when a cancelled wait outlived StopWaitMs: the system may still write
    // to `waiting` until the line closes the device, after this watcher is gone.
    bool abandoned = false;

    ~Native() {
        for (HANDLE event : {stop, waiting.hEvent})
            if (event)
                CloseHandle(event);
    }
};

LineWatcher::LineWatcher(const SerialLine &line, SystemHandle device, SystemHandle notify)
    : line_(line), native_(std::make_unique<Native>()) {
    native_->device = reinterpret_cast<HANDLE>(device);
    native_->notify = reinterpret_cast<HANDLE>(notify);
    native_->stop = WinLine::ManualEvent();
    native_->waiting.hEvent = WinLine::ManualEvent();
    if (!native_->stop || !native_->waiting.hEvent || !SetCommMask(native_->device, WatchedEvents))
        RaiseComError(ComError::OpenFailed, static_cast<int>(GetLastError()));
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error &error) {
        RaiseComError(ComError::OpenFailed, error.code().value());
    }
}

LineWatcher::~LineWatcher() {
    SetEvent(native_->stop);
    thread_.join();
    // Left to the system for good rather than freed under a wait that may still end.
    if (native_->abandoned)
        static_cast<void>(native_.release());
}

bool LineWatcher::ReadFinished() {
    std::lock_guard lock(mutex_);
    try {
        if (line_.InputCount() > 0)
            return false;
    } catch (...) {
        return false; // the read that follows reports the lost device
    }
    return rx_.exchange(false);
}

bool LineWatcher::WriteFinished() {
    if (hungUp_ || line_.OutputCount() == 0)
        return tx_.exchange(false);
    return false;
}

void LineWatcher::Notify() {
    SetEvent(native_->notify);
}

// One overlapped WaitCommEvent after the other until told to stop. A failed wait on a device
// that still gives its counts means that the device has no line events to give (Wine's driver
// fails every wait on a pseudo-terminal, which has no modem lines): the thread reads the counts
// instead, as often as CountCheckMs. A device that gives neither has gone: that is reported
// once, and the thread stops watching.
void LineWatcher::Run() {
    Native &native = *native_;
    for (;;) {
        DWORD mask = 0;
        const WaitEnd end =
            WaitForEvents(native.device, native.stop, native.waiting, mask, native.abandoned);
        if (end == WaitEnd::Stopped)
            return;
        if (end == WaitEnd::Failed)
            break;
        if (mask & (EV_RXCHAR | EV_RXFLAG | EV_RX80FULL))
            CheckReceived();
        if (mask & EV_TXEMPTY)
            CheckTransmitted();
    }
    // The transmit light is lit before its characters are queued: it is darkened only once it
    // was already lit at the look before, when the write has had a whole period to queue them.
    bool wasSending = false;
    COMSTAT counts{};
    for (;;) {
        const bool sending = tx_;
        if (!ReadCounts(native.device, counts))
            break;
        if (counts.cbInQue > 0 && !rx_)
            CheckReceived();
        if (counts.cbOutQue == 0 && sending && wasSending)
            CheckTransmitted();
        wasSending = sending;
        if (WaitForSingleObject(native.stop, CountCheckMs) != WAIT_TIMEOUT)
            return;
    }
    hungUp_ = true;
    Notify();
}

void LineWatcher::CheckReceived() {
    std::lock_guard lock(mutex_);
    int waiting = 0;
    try {
        waiting = line_.InputCount();
    } catch (...) {
        return; // lights nothing: the event wait tells of a lost device
    }
    if (waiting > 0 && !rx_.exchange(true))
        Notify();
}

void LineWatcher::CheckTransmitted() {
    if (tx_.exchange(false))
        Notify();
}
