#pragma once

#include "BoardFaults.h"
#include "BoardProtocol.h"
#include "BoardState.h"
#include "FaultInjector.h"
#include "PseudoTerminal.h"
#include "TransmitQueue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Simulates the "carte gestion" at the far end of a pseudo-terminal: the PC program opens
// slavePath() as if it were the board's serial adapter. The board runs on its own thread
// between start() and stop() and sleeps in poll() when idle. Every public member is
// thread-safe.
//
// The board reads like a sequential firmware: it takes no new character from the line while
// it still has characters to send, so input arriving meanwhile waits in the line's buffer
// (it is logged as received at once all the same).
class BoardSimulator {
public:
    using Clock = std::chrono::steady_clock;
    using Faults = BoardFaults;

    enum class Direction {
        Received, // from the PC, logged when read from the line
        Sent,     // to the PC, logged when written to the line (the PC may read it later)
        Ignored,  // a received char the board discarded, logged when discarded
    };

    struct LogEntry {
        Direction direction;
        char ch;
        Clock::time_point time;
    };

    // Called on the board thread, without any lock held, after each entry is logged.
    using LogListener = std::function<void(const LogEntry &)>;

    // Opens the pseudo-terminal; throws std::system_error when that fails.
    BoardSimulator();
    ~BoardSimulator(); // stops the board
    BoardSimulator(const BoardSimulator &) = delete;
    BoardSimulator &operator=(const BoardSimulator &) = delete;

    // The path the PC program opens, e.g. /dev/pts/3. It may be opened and closed any number
    // of times; what the board sends while nobody has it open waits in the line's buffer.
    std::string slavePath() const;

    void start(); // no effect when running or after hangUp()
    void stop();  // stops and joins the board thread; the line stays open
    bool isRunning() const;
    // Stops the board and closes the line, as when the USB adapter is pulled: the PC side
    // gets POLLHUP, end-of-file on read and EIO on write, and the slave path disappears
    // (a later simulator may be given the same path). Final.
    void hangUp();

    // Takes effect from the next exchange; faults() shows one-shot faults cleared once used.
    void setFaults(const Faults &faults);
    Faults faults() const;
    // Sends text to the PC at once, outside any exchange (after what is already queued).
    void inject(const std::string &text);

    void setIrByte(std::uint8_t value);
    std::uint8_t irByte() const;
    void setSlaveStates(const SlaveStates &states);
    SlaveStates slaveStates() const;
    void setPressure(std::uint8_t rumble, std::uint8_t pressure);
    std::uint8_t rumble() const;
    std::uint8_t pressure() const;
    void setFixedClock(std::optional<ClockTime> time); // empty: local time of day
    std::optional<ClockTime> fixedClock() const;
    std::uint8_t storeAt(std::uint16_t address) const;
    void setStoreAt(std::uint16_t address, std::uint8_t value);
    std::optional<std::uint8_t> supplySetting() const; // empty until a "07" exchange
    std::optional<std::uint8_t> lastIrSent() const;    // empty until a "06" exchange
    bool turbineOn() const;
    std::uint16_t turbineSpeed() const;
    void setFetchWindowMs(int ms); // default 100
    int fetchWindowMs() const;
    // Silence after which an exchange awaiting the PC's operands is abandoned; 0 (the
    // default) waits forever, so a PC that gives up mid-exchange leaves the board taking its
    // next command as operands.
    void setOperandTimeoutMs(int ms);
    int operandTimeoutMs() const;
    std::size_t exchangeCount() const; // exchanges begun, infra-red fetches included

    std::vector<LogEntry> log() const;
    std::vector<LogEntry> takeLog(); // returns the log and clears it
    void clearLog();
    std::string received() const; // chars received since the log was last cleared
    std::string sent() const;     // chars sent since the log was last cleared
    // Wait until at least n chars were received (sent) since the log was last cleared;
    // false on timeout.
    bool waitReceived(std::size_t n, int timeoutMs) const;
    bool waitSent(std::size_t n, int timeoutMs) const;
    void setLogListener(LogListener listener);

private:
    using Lock = std::unique_lock<std::mutex>;

    void run();
    void serviceLine(Clock::time_point now);
    bool pumpOutput(Clock::time_point now);
    bool pumpInput(Clock::time_point now);
    void handleReply(const std::optional<BoardProtocol::Reply> &reply, Clock::time_point now);
    void beginExchange();
    bool waitForLine();
    void readLine(Clock::time_point now);
    std::optional<Clock::time_point> nextDeadline() const;
    void wake();
    void record(Direction direction, char c, Clock::time_point now);
    void notifyListener();
    std::string collect(Direction direction) const;
    bool waitCount(const std::size_t &count, std::size_t n, int timeoutMs) const;

    void joinThread();

    PseudoTerminal pty_;
    int wakeFd_ = -1;
    mutable std::mutex control_; // serialises start, stop and hang-up
    std::thread thread_;
    std::atomic<bool> stopping_{false};

    mutable std::mutex mutex_;
    mutable std::condition_variable logChanged_;
    BoardState state_;
    Faults faults_;
    std::vector<LogEntry> log_;
    std::size_t receivedCount_ = 0;
    std::size_t sentCount_ = 0;
    std::shared_ptr<const LogListener> listener_;
    std::string injected_;

    // Owned by the board thread, guarded by mutex_ all the same.
    BoardProtocol protocol_{state_};
    FaultInjector injector_;
    TransmitQueue queue_;
    std::deque<char> input_;
    std::vector<LogEntry> unnotified_;
    bool outputBlocked_ = false;
    bool lineGone_ = false;
};
