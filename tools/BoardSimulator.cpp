/*
 * Runs the simulated board on its own thread, which alternates between serving the line and
 * sleeping in ppoll(). Characters read from the pseudo-terminal wait in input_, pass one at a time
 * through protocol_, and the replies go through injector_ into queue_ and back to the line.
 * Pending output holds back input, as in a sequential firmware. Public members reach the shared
 * state under mutex_, and those that shorten a wait or add output also wake the thread through an
 * eventfd. control_ guards the thread's lifetime and is taken before mutex_ when both are needed.
 */
#include "BoardSimulator.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

// Rounds up so that ppoll() does not return just before the deadline, and turns a moment already
// past into a zero wait. For example, 1500 ms becomes 1 s and 500000000 ns.
timespec toTimespec(BoardSimulator::Clock::duration wait) {
    const auto ns =
        std::max<std::int64_t>(0, std::chrono::ceil<std::chrono::nanoseconds>(wait).count());
    return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

} // namespace

BoardSimulator::BoardSimulator() : wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wakeFd_ < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
}

// The thread must be joined before wakeFd_ is closed, since it polls that descriptor.
BoardSimulator::~BoardSimulator() {
    stop();
    ::close(wakeFd_);
}

std::string BoardSimulator::slavePath() const {
    return pty_.slavePath();
}

void BoardSimulator::start() {
    std::lock_guard control(control_);
    if (thread_.joinable() || !pty_.isOpen())
        return;
    // Left true by an earlier stop(); without this the new thread would leave run() at once.
    stopping_ = false;
    thread_ = std::thread(&BoardSimulator::run, this);
}

void BoardSimulator::stop() {
    std::lock_guard control(control_);
    joinThread();
}

bool BoardSimulator::isRunning() const {
    std::lock_guard control(control_);
    return thread_.joinable();
}

// The join comes before mutex_ is taken because the board thread needs that mutex to finish its
// pass; holding it here would deadlock. Closing the line after the join means that thread is no
// longer using the descriptor.
void BoardSimulator::hangUp() {
    std::lock_guard control(control_);
    joinThread();
    Lock lock(mutex_);
    pty_.close();
    queue_.clear();
    input_.clear();
    lineGone_ = true;
}

void BoardSimulator::setFaults(const Faults &faults) {
    Lock lock(mutex_);
    faults_ = faults;
}

BoardSimulator::Faults BoardSimulator::faults() const {
    Lock lock(mutex_);
    return faults_;
}

void BoardSimulator::inject(const std::string &text) {
    Lock lock(mutex_);
    injected_ += text;
    wake();
}

void BoardSimulator::setIrByte(std::uint8_t value) {
    Lock lock(mutex_);
    state_.irByte = value;
}

std::uint8_t BoardSimulator::irByte() const {
    Lock lock(mutex_);
    return state_.irByte;
}

void BoardSimulator::setSlaveStates(const SlaveStates &states) {
    Lock lock(mutex_);
    state_.slaves = states;
}

SlaveStates BoardSimulator::slaveStates() const {
    Lock lock(mutex_);
    return state_.slaves;
}

void BoardSimulator::setPressure(std::uint8_t rumble, std::uint8_t pressure) {
    Lock lock(mutex_);
    state_.rumble = rumble;
    state_.pressure = pressure;
}

std::uint8_t BoardSimulator::rumble() const {
    Lock lock(mutex_);
    return state_.rumble;
}

std::uint8_t BoardSimulator::pressure() const {
    Lock lock(mutex_);
    return state_.pressure;
}

void BoardSimulator::setFixedClock(std::optional<ClockTime> time) {
    Lock lock(mutex_);
    state_.fixedClock = time;
}

std::optional<ClockTime> BoardSimulator::fixedClock() const {
    Lock lock(mutex_);
    return state_.fixedClock;
}

std::uint8_t BoardSimulator::storeAt(std::uint16_t address) const {
    Lock lock(mutex_);
    return state_.store[address];
}

void BoardSimulator::setStoreAt(std::uint16_t address, std::uint8_t value) {
    Lock lock(mutex_);
    state_.store[address] = value;
}

std::optional<std::uint8_t> BoardSimulator::supplySetting() const {
    Lock lock(mutex_);
    return state_.supply;
}

std::optional<std::uint8_t> BoardSimulator::lastIrSent() const {
    Lock lock(mutex_);
    return state_.lastIrSent;
}

bool BoardSimulator::turbineOn() const {
    Lock lock(mutex_);
    return state_.turbineOn;
}

std::uint16_t BoardSimulator::turbineSpeed() const {
    Lock lock(mutex_);
    return state_.turbineSpeed;
}

void BoardSimulator::setFetchWindowMs(int ms) {
    Lock lock(mutex_);
    state_.fetchWindowMs = ms;
    // The sleeping thread computed its timeout from the old value, so it has to wake and work out
    // the deadline again.
    wake();
}

int BoardSimulator::fetchWindowMs() const {
    Lock lock(mutex_);
    return state_.fetchWindowMs;
}

void BoardSimulator::setOperandTimeoutMs(int ms) {
    Lock lock(mutex_);
    state_.operandTimeoutMs = ms;
    wake();
}

int BoardSimulator::operandTimeoutMs() const {
    Lock lock(mutex_);
    return state_.operandTimeoutMs;
}

std::size_t BoardSimulator::exchangeCount() const {
    Lock lock(mutex_);
    return state_.exchanges;
}

std::vector<BoardSimulator::LogEntry> BoardSimulator::log() const {
    Lock lock(mutex_);
    return log_;
}

// Both counters restart with the log, so later waits count from this point. Entries still in
// unnotified_ are kept and reach the listener.
std::vector<BoardSimulator::LogEntry> BoardSimulator::takeLog() {
    Lock lock(mutex_);
    receivedCount_ = 0;
    sentCount_ = 0;
    return std::exchange(log_, {});
}

void BoardSimulator::clearLog() {
    takeLog();
}

std::string BoardSimulator::received() const {
    return collect(Direction::Received);
}

std::string BoardSimulator::sent() const {
    return collect(Direction::Sent);
}

bool BoardSimulator::waitReceived(std::size_t n, int timeoutMs) const {
    return waitCount(receivedCount_, n, timeoutMs);
}

bool BoardSimulator::waitSent(std::size_t n, int timeoutMs) const {
    return waitCount(sentCount_, n, timeoutMs);
}

// An empty function becomes a null pointer, which also stops record() from collecting entries. The
// board thread may hold a copy of the old listener, so that one can still be called shortly after
// this returns.
void BoardSimulator::setLogListener(LogListener listener) {
    Lock lock(mutex_);
    listener_ = listener ? std::make_shared<const LogListener>(std::move(listener)) : nullptr;
}

// The caller holds control_ but not mutex_. stopping_ is set before the wake so that the woken
// loop sees it. A log listener must not get here through stop() or hangUp(), as the board thread
// would be joining itself.
void BoardSimulator::joinThread() {
    if (!thread_.joinable())
        return;
    stopping_ = true;
    wake();
    thread_.join();
}

void BoardSimulator::run() {
    while (!stopping_) {
        serviceLine(Clock::now());
        notifyListener();
        if (!waitForLine())
            break;
    }
}

// Repeats until neither direction moves, because drained output lets the next character in and
// that character may produce new output.
void BoardSimulator::serviceLine(Clock::time_point now) {
    Lock lock(mutex_);
    queue_.push(std::exchange(injected_, {}), faults_.charDelayMs, now);
    bool progressed = true;
    while (progressed) {
        progressed = pumpOutput(now);
        // pumpInput() stands first in the expression so that it runs even when output has already
        // progressed.
        progressed = pumpInput(now) || progressed;
    }
}

// A partial write logs and consumes only the characters the line accepted. On EAGAIN the queue is
// kept and retried after POLLOUT; another error drops it.
bool BoardSimulator::pumpOutput(Clock::time_point now) {
    queue_.release(now);
    const std::string burst = queue_.ready(now);
    if (burst.empty() || outputBlocked_ || lineGone_)
        return false;
    const ssize_t written = ::write(pty_.master(), burst.data(), burst.size());
    if (written < 0) {
        if (errno == EAGAIN)
            outputBlocked_ = true;
        else
            queue_.clear();
        return false;
    }
    for (ssize_t i = 0; i < written; ++i)
        record(Direction::Sent, burst[static_cast<std::size_t>(i)], now);
    queue_.consume(static_cast<std::size_t>(written), now);
    // Time spent sending does not count against the PC. With a 50 ms character delay, a
    // two-character echo takes 100 ms, and the operand timeout starts only after it.
    if (queue_.empty())
        protocol_.restartTimer(now);
    return true;
}

bool BoardSimulator::pumpInput(Clock::time_point now) {
    if (!queue_.empty())
        return false;
    // Reached only once the queue is empty, so the delay runs from the end of sending: a
    // lateDelayMs of 200 makes the text due at now + 200 ms.
    if (const auto late = injector_.takeLate())
        queue_.schedule(late->text, late->charDelayMs,
                        now + std::chrono::milliseconds(late->delayMs));
    // Buffered input goes before the deadline check: if "0" and "2" are both waiting, they form
    // command "02" even when the fetch window has run out meanwhile.
    if (!input_.empty()) {
        const char c = input_.front();
        input_.pop_front();
        const auto outcome = protocol_.feed(c, now);
        if (outcome.ignored)
            record(Direction::Ignored, c, now);
        handleReply(outcome.reply, now);
        return true;
    }
    const auto deadline = protocol_.deadline();
    if (!deadline || *deadline > now)
        return false;
    handleReply(protocol_.expire(now), now);
    return true;
}

void BoardSimulator::handleReply(const std::optional<BoardProtocol::Reply> &reply,
                                 Clock::time_point now) {
    if (!reply)
        return;
    // The faults must be handed to the injector before shape() uses them. A reply that only
    // finishes an exchange skips this and keeps the faults it began with.
    if (reply->begins)
        beginExchange();
    queue_.push(injector_.shape(*reply), injector_.charDelayMs(), now);
}

void BoardSimulator::beginExchange() {
    ++state_.exchanges;
    // The injector receives the faults before they are cleared here, so a one-shot fault still
    // applies to the exchange now starting.
    injector_.beginExchange(faults_);
    faults_.garbageBytes = 0;
    if (faults_.once)
        faults_ = Faults{};
}

// A descriptor of -1 is skipped by ppoll(), so after the line is gone the thread still sleeps and
// answers wakes. POLLOUT is requested only while output is blocked; otherwise a writable line
// would end each wait immediately.
bool BoardSimulator::waitForLine() {
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {-1, 0, 0}};
    std::optional<timespec> timeout;
    {
        Lock lock(mutex_);
        if (!lineGone_)
            fds[1] = {pty_.master(), static_cast<short>(POLLIN | (outputBlocked_ ? POLLOUT : 0)),
                      0};
        if (const auto deadline = nextDeadline())
            timeout = toTimespec(*deadline - Clock::now());
    }
    // mutex_ is free during the sleep. A wake() arriving just before this call is not lost,
    // because the eventfd stays readable until drained.
    if (ppoll(fds, 2, timeout ? &*timeout : nullptr, nullptr) < 0)
        return errno == EINTR;
    if (fds[0].revents & POLLIN) {
        std::uint64_t count;
        [[maybe_unused]] const auto drained = ::read(wakeFd_, &count, sizeof count);
    }
    if (stopping_)
        return false;
    Lock lock(mutex_);
    if (fds[1].revents & POLLOUT)
        outputBlocked_ = false;
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR))
        readLine(Clock::now());
    return true;
}

// Logs characters as received even if the board is still sending and will interpret them later.
// The loop ends when a read yields nothing: EAGAIN and EINTR leave the line usable, while
// end-of-file or another error marks it gone.
void BoardSimulator::readLine(Clock::time_point now) {
    char buffer[256];
    ssize_t count;
    while ((count = ::read(pty_.master(), buffer, sizeof buffer)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            record(Direction::Received, buffer[i], now);
            input_.push_back(buffer[i]);
        }
    }
    if (count == 0 || (errno != EAGAIN && errno != EINTR))
        lineGone_ = true;
}

// Leaves out deadlines that could not be acted on yet, since a past one would make ppoll() return
// at once again and again. Blocked output waits for POLLOUT instead, and protocol timeouts wait
// for an empty queue, as in pumpInput().
std::optional<BoardSimulator::Clock::time_point> BoardSimulator::nextDeadline() const {
    std::optional<Clock::time_point> next;
    if (!outputBlocked_)
        next = queue_.nextEvent();
    if (queue_.empty()) {
        const auto protocolDeadline = protocol_.deadline();
        if (protocolDeadline && (!next || *protocolDeadline < *next))
            next = protocolDeadline;
    }
    return next;
}

void BoardSimulator::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
}

// The caller holds mutex_. A discarded character appears twice in the log, as Received and later
// as Ignored, but raises only receivedCount_.
void BoardSimulator::record(Direction direction, char c, Clock::time_point now) {
    log_.push_back({direction, c, now});
    if (direction == Direction::Received)
        ++receivedCount_;
    else if (direction == Direction::Sent)
        ++sentCount_;
    if (listener_)
        unnotified_.push_back(log_.back());
    logChanged_.notify_all();
}

// Takes the entries under the lock and calls the listener after releasing it, so the listener may
// use members such as log() or inject() without deadlocking.
void BoardSimulator::notifyListener() {
    std::shared_ptr<const LogListener> listener;
    std::vector<LogEntry> entries;
    {
        Lock lock(mutex_);
        listener = listener_;
        entries.swap(unnotified_);
    }
    if (listener)
        for (const auto &entry : entries)
            (*listener)(entry);
}

std::string BoardSimulator::collect(Direction direction) const {
    Lock lock(mutex_);
    std::string text;
    for (const auto &entry : log_)
        if (entry.direction == direction)
            text += entry.ch;
    return text;
}

// The count is passed by reference so that the predicate sees it grow while wait_for() releases
// mutex_; a copy would stay at its first value.
bool BoardSimulator::waitCount(const std::size_t &count, std::size_t n, int timeoutMs) const {
    Lock lock(mutex_);
    return logChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [&] { return count >= n; });
}
