#pragma once

#include "BoardState.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

// The board firmware's command interpreter: turns the characters read from the PC into replies
// and state changes. It does no I/O and keeps no clock of its own; the caller passes the time.
class BoardProtocol {
public:
    using Clock = std::chrono::steady_clock;

    // What the board answers at one step of an exchange. An exchange begins with a reply whose
    // `begins` is set and ends with one whose `ends` is set (possibly the same reply).
    struct Reply {
        bool begins = false;
        std::string echo;        // empty for the infra-red fetch, which has no echo
        std::string payload;     // upper-case hex or decimal digits
        bool lastOutput = false; // the board sends nothing more in this exchange
        bool ends = false;
    };

    struct Outcome {
        bool ignored = false; // the char was not part of any expected exchange
        std::optional<Reply> reply;
    };

    explicit BoardProtocol(BoardState &state);

    Outcome feed(char c, Clock::time_point now);
    // When the board waits with a timeout: the moment expire() must be called.
    std::optional<Clock::time_point> deadline() const;
    // Acts on a passed deadline; yields the infra-red fetch reply, or nothing when an
    // exchange awaiting operands is abandoned.
    std::optional<Reply> expire(Clock::time_point now);
    // The board was busy sending: its pending timed read starts over from now.
    void restartTimer(Clock::time_point now);
    void reset();

private:
    enum class Phase { Idle, CodeSecond, Operands };

    Outcome feedIdle(char c, Clock::time_point now);
    Outcome feedCodeSecond(char c, Clock::time_point now);
    Outcome feedOperand(char c, Clock::time_point now);
    Reply beginCommand(const std::string &code, Clock::time_point now);
    Reply finishCommand();
    std::string clockDigits() const;
    std::string slaveBytes() const;
    std::uint8_t operand(std::size_t index) const;
    std::uint16_t operandWord(std::size_t index) const;

    BoardState &state_;
    Phase phase_ = Phase::Idle;
    char first_ = 0;
    std::string command_;
    std::string operands_;
    std::size_t operandChars_ = 0;
    Clock::time_point since_;
};
