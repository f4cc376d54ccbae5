/*
 * Runs flushes on a worker thread, woken by flags under one mutex.
 */
#include "DiskSync.h"

#include <utility>

DiskSync::DiskSync(std::function<void()> flush) : flush_(std::move(flush)) {
    // Started last, once the members that Run uses are built.
    thread_ = std::thread([this] { Run(); });
}

DiskSync::~DiskSync() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void DiskSync::Request() {
    {
        const std::lock_guard lock(mutex_);
        requested_ = true;
    }
    wake_.notify_one();
}

// Stops only once no request is left unserved.
void DiskSync::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return requested_ || stopping_; });
        if (!requested_)
            return;
        // Cleared before the flush, so a request made during it causes another run.
        requested_ = false;
        // Unlocked so that Request() need not wait for the flush.
        lock.unlock();
        flush_();
        lock.lock();
    }
}
