#pragma once

#include "BoardFaults.h"
#include "BoardProtocol.h"

#include <optional>
#include <random>
#include <string>

// Turns the protocol's replies into the characters actually sent, according to the faults in
// force for the current exchange.
class FaultInjector {
public:
    struct LateText {
        std::string text;
        int delayMs = 0;
        int charDelayMs = 0;
    };

    // Call with the faults read for a new exchange, before shaping its first reply.
    void beginExchange(const BoardFaults &faults);
    std::string shape(const BoardProtocol::Reply &reply);
    int charDelayMs() const;
    // The late text armed by the exchange that just ended, if any; cleared by the call.
    std::optional<LateText> takeLate();

private:
    std::string echoText(const std::string &echo);
    std::string payloadText(const std::string &payload);
    std::string garbage(std::size_t count);

    BoardFaults faults_;
    std::optional<std::size_t> payloadLeft_;
    bool cut_ = false;
    bool garbagePending_ = false;
    std::optional<LateText> late_;
    std::mt19937 random_{0x5EED};
};
