#pragma once

#include "BoardFaults.h"
#include "BoardState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class BoardSimulator;

// The switches of velanor-board, given on its command line or typed on its standard input
// while it runs.
class BoardCommandLine {
public:
    struct Setup {
        BoardFaults faults;
        std::optional<std::uint8_t> irByte;
        std::optional<SlaveStates> slaves;
        std::optional<std::pair<std::uint8_t, std::uint8_t>> pressure;
        std::optional<ClockTime> clock;
        std::optional<int> fetchWindowMs;
        std::optional<int> operandTimeoutMs;
        std::string linkPath;
        bool help = false;
    };

    // Applies one switch such as "--short=2" (the dashes may be left out); returns an error
    // message in French, empty on success.
    std::string apply(std::string_view option);
    const Setup &setup() const;
    // Starts again from these faults, e.g. the board's current ones.
    void setFaults(const BoardFaults &faults);
    void applyTo(BoardSimulator &simulator) const;
    static std::string usage();

private:
    // Each returns nothing when the switch is not theirs, else an error message or "".
    std::optional<std::string> applyFlag(std::string_view name, std::string_view value,
                                         bool hasValue);
    std::optional<std::string> applyText(std::string_view name, std::string_view value);
    std::optional<std::string> applyNumber(std::string_view name, std::string_view value);
    std::string applyBoard(std::string_view name, std::string_view value);

    Setup setup_;
};
