#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Transmission faults of the simulated board. They only change what the board sends: the board
// still consumes the PC's operands and updates its state as usual. Faults are read when an
// exchange begins (command code complete, or infra-red fetch decided) and hold for that whole
// exchange.
struct BoardFaults {
    bool silent = false;                     // sends nothing at all (reception is still logged)
    std::optional<std::string> wrongEcho;    // sent verbatim instead of the echo
    bool oneCharEcho = false;                // first char of the echo, then nothing more
    std::optional<std::size_t> shortPayload; // only the first K chars of what follows the echo
    bool lowerCase = false;                  // a-f instead of A-F in echoes and payloads
    std::string extra;                       // sent verbatim after the board's last reply chars
    std::string late;                        // sent verbatim lateDelayMs after the exchange ended
    int lateDelayMs = 0;
    int charDelayMs = 0;          // wait before each char the board sends, every text included
    std::size_t garbageBytes = 0; // random bytes sent before the next reply; always one-shot
    bool once = false;            // every fault clears once the next exchange has begun

    bool operator==(const BoardFaults &) const = default;
};
