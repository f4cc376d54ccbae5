/*
 * Interprets the PC's characters as two-character commands, some followed by hex operands, and
 * produces the matching replies. Input moves through three phases: first code character, second,
 * then operands until the expected number has arrived. Commands without operands take effect when
 * the code completes, the others only at their last digit. Some waits can also end by time, so the
 * caller asks deadline() for the moment and calls expire() once it has passed. Results land in a
 * BoardState held by reference, which the caller must keep alive and guard against concurrent use.
 */
#include "BoardProtocol.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <utility>

namespace {

std::string hexByte(std::uint8_t value) {
    static const char digits[] = "0123456789ABCDEF";
    return {digits[value >> 4], digits[value & 0x0F]};
}

// The modulo keeps the text to two digits: 7 gives "07" and 123 gives "23".
std::string twoDecimalDigits(int value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02d", value % 100);
    return text;
}

bool isCodeChar(char c) {
    return std::isgraph(static_cast<unsigned char>(c)) != 0;
}

bool isHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Each operand byte arrives as two hex digits, so "05", a two-byte address and a value, waits for
// six characters. An unlisted code gives 0 and is complete once echoed.
std::size_t operandBytesOf(const std::string &code) {
    if (code == "00" || code == "04")
        return 2;
    if (code == "05")
        return 3;
    if (code == "06" || code == "07")
        return 1;
    return 0;
}

BoardProtocol::Outcome ignoredChar() {
    BoardProtocol::Outcome outcome;
    outcome.ignored = true;
    return outcome;
}

BoardProtocol::Outcome answered(BoardProtocol::Reply reply) {
    BoardProtocol::Outcome outcome;
    outcome.reply = std::move(reply);
    return outcome;
}

} // namespace

BoardProtocol::BoardProtocol(BoardState &state) : state_(state) {}

BoardProtocol::Outcome BoardProtocol::feed(char c, Clock::time_point now) {
    switch (phase_) {
    case Phase::Idle:
        return feedIdle(c, now);
    case Phase::CodeSecond:
        return feedCodeSecond(c, now);
    case Phase::Operands:
        return feedOperand(c, now);
    }
    return {};
}

BoardProtocol::Outcome BoardProtocol::feedIdle(char c, Clock::time_point now) {
    if (!isCodeChar(c))
        return ignoredChar();
    first_ = c;
    since_ = now;
    phase_ = Phase::CodeSecond;
    return {};
}

BoardProtocol::Outcome BoardProtocol::feedCodeSecond(char c, Clock::time_point now) {
    // An ignored character leaves phase_ and since_ alone, so noise does not extend the fetch
    // window.
    if (!isCodeChar(c))
        return ignoredChar();
    return answered(beginCommand(std::string{first_, c}, now));
}

BoardProtocol::Outcome BoardProtocol::feedOperand(char c, Clock::time_point now) {
    if (!isHexDigit(c))
        return ignoredChar();
    operands_ += c;
    since_ = now;
    if (operands_.size() < operandChars_)
        return {};
    return answered(finishCommand());
}

// Only a lone '0' can turn into an infra-red fetch; after another first character the board waits
// for the second without limit.
std::optional<BoardProtocol::Clock::time_point> BoardProtocol::deadline() const {
    if (phase_ == Phase::CodeSecond && first_ == '0')
        return since_ + std::chrono::milliseconds(state_.fetchWindowMs);
    if (phase_ == Phase::Operands && state_.operandTimeoutMs > 0)
        return since_ + std::chrono::milliseconds(state_.operandTimeoutMs);
    return std::nullopt;
}

std::optional<BoardProtocol::Reply> BoardProtocol::expire(Clock::time_point now) {
    const auto due = deadline();
    if (!due || now < *due)
        return std::nullopt;
    const bool fetch = phase_ == Phase::CodeSecond;
    reset();
    if (!fetch)
        return std::nullopt;
    Reply reply;
    reply.begins = true;
    reply.payload = hexByte(state_.irByte);
    reply.lastOutput = true;
    reply.ends = true;
    return reply;
}

void BoardProtocol::restartTimer(Clock::time_point now) {
    since_ = now;
}

void BoardProtocol::reset() {
    phase_ = Phase::Idle;
    command_.clear();
    operands_.clear();
    operandChars_ = 0;
}

BoardProtocol::Reply BoardProtocol::beginCommand(const std::string &code, Clock::time_point now) {
    Reply reply;
    reply.begins = true;
    reply.echo = code;
    reply.lastOutput = code != "04";
    reply.ends = true;
    if (code == "01")
        state_.turbineOn = false;
    else if (code == "02")
        reply.payload = hexByte(state_.rumble) + hexByte(state_.pressure);
    else if (code == "03")
        reply.payload = clockDigits();
    else if (code == "08")
        reply.payload = slaveBytes();
    // Clears the previous operands, so it has to run before the operand phase is set up below.
    reset();
    if (const auto bytes = operandBytesOf(code); bytes > 0) {
        phase_ = Phase::Operands;
        command_ = code;
        operandChars_ = 2 * bytes;
        since_ = now;
        reply.ends = false;
    }
    return reply;
}

// `begins` stays false because beginCommand() already opened this exchange; setting it would count
// the exchange twice.
BoardProtocol::Reply BoardProtocol::finishCommand() {
    Reply reply;
    reply.ends = true;
    if (command_ == "00") {
        state_.turbineOn = true;
        state_.turbineSpeed = operandWord(0);
    } else if (command_ == "04") {
        // A word spans 0 to 0xFFFF, which the 0x10000 bytes of the store cover entirely.
        reply.payload = hexByte(state_.store[operandWord(0)]);
        reply.lastOutput = true;
    } else if (command_ == "05") {
        state_.store[operandWord(0)] = operand(2);
    } else if (command_ == "06") {
        state_.lastIrSent = operand(0);
    } else if (command_ == "07") {
        state_.supply = operand(0);
    }
    reset();
    return reply;
}

std::string BoardProtocol::clockDigits() const {
    if (state_.fixedClock)
        return twoDecimalDigits(state_.fixedClock->hours) +
               twoDecimalDigits(state_.fixedClock->minutes);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return twoDecimalDigits(local.tm_hour) + twoDecimalDigits(local.tm_min);
}

std::string BoardProtocol::slaveBytes() const {
    std::string text;
    for (const auto slave : state_.slaves)
        text += hexByte(slave);
    return text;
}

// The index counts bytes, not characters. stoul() finds valid digits because feedOperand() lets
// only hex digits in and finishCommand() runs once they have all arrived.
std::uint8_t BoardProtocol::operand(std::size_t index) const {
    return static_cast<std::uint8_t>(std::stoul(operands_.substr(2 * index, 2), nullptr, 16));
}

// High byte first: operands "1234" give 0x12 << 8 | 0x34 = 0x1234.
std::uint16_t BoardProtocol::operandWord(std::size_t index) const {
    return static_cast<std::uint16_t>(operand(index) << 8 | operand(index + 1));
}
