#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Sends a file's written pieces to the disk on a thread of its own. A series writes its row
// between the end of the board's lockout and its next slot, where a flush that a busy disk holds
// for tens of milliseconds would make that slot late, or skip it; the page cache already keeps
// the row from a crash of the program, the flush only from a loss of power.
//
// After Request() returns, `flush` runs at least once more; requests made while it runs are
// served by one run after it. Request() never waits for a flush. The destructor runs the
// flush once more if one was requested since, and returns when it is done.
class DiskSync {
public:
    explicit DiskSync(std::function<void()> flush);
    ~DiskSync();
    DiskSync(const DiskSync &) = delete;
    DiskSync &operator=(const DiskSync &) = delete;

    void Request();

private:
    void Run();

    std::function<void()> flush_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false;
    bool stopping_ = false;
    std::thread thread_;
};
