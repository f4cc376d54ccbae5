#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct ClockTime {
    int hours = 0;
    int minutes = 0;

    bool operator==(const ClockTime &) const = default;
};

using SlaveStates = std::array<std::uint8_t, 6>;

// Everything the board remembers, plus the timings of its firmware.
struct BoardState {
    std::uint8_t irByte = 0x5A; // last byte received over the board's own infra-red link
    SlaveStates slaves{0x01, 0x01, 0x00, 0x01, 0x00, 0x00};
    std::uint8_t rumble = 0x1A;
    std::uint8_t pressure = 0x7F;
    std::optional<ClockTime> fixedClock; // local time of day when empty
    std::vector<std::uint8_t> store = std::vector<std::uint8_t>(0x10000, 0);
    std::optional<std::uint8_t> supply;     // last power supply setting from the PC
    std::optional<std::uint8_t> lastIrSent; // last byte the PC asked to send over infra-red
    bool turbineOn = false;
    std::uint16_t turbineSpeed = 0;
    int fetchWindowMs = 100;  // silence after a lone "0" that makes it an infra-red fetch
    int operandTimeoutMs = 0; // silence that abandons an exchange awaiting operands; 0 = never
    std::size_t exchanges = 0;
};
