/*
 * Shapes the replies of an exchange in a fixed order: garbage, echo, payload, extra text.
 * beginExchange copies the faults and resets the state that the following calls to shape use up:
 * garbage goes out once, and the payload allowance shrinks from reply to reply. Late text is not
 * returned by shape but armed for takeLate to collect.
 */
#include "FaultInjector.h"

#include <algorithm>
#include <utility>

namespace {

std::string withLowerHex(std::string text) {
    for (auto &c : text)
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

void FaultInjector::beginExchange(const BoardFaults &faults) {
    faults_ = faults;
    payloadLeft_ = faults.shortPayload;
    cut_ = false;
    garbagePending_ = faults.garbageBytes > 0;
    late_.reset();
}

std::string FaultInjector::shape(const BoardProtocol::Reply &reply) {
    // Once a one-character echo has cut the exchange, later replies stay empty until
    // beginExchange.
    if (faults_.silent || cut_)
        return {};
    std::string text;
    if (garbagePending_) {
        text += garbage(faults_.garbageBytes);
        garbagePending_ = false;
    }
    if (reply.begins && !reply.echo.empty()) {
        text += echoText(reply.echo);
        if (cut_)
            return text;
    }
    text += payloadText(reply.payload);
    if (reply.lastOutput)
        text += faults_.extra;
    if (reply.ends && !faults_.late.empty())
        late_ = LateText{faults_.late, faults_.lateDelayMs, faults_.charDelayMs};
    return text;
}

int FaultInjector::charDelayMs() const {
    return faults_.charDelayMs;
}

std::optional<FaultInjector::LateText> FaultInjector::takeLate() {
    return std::exchange(late_, std::nullopt);
}

std::string FaultInjector::echoText(const std::string &echo) {
    // A wrong echo is sent as it stands, without lower-casing.
    std::string text = faults_.wrongEcho.value_or(faults_.lowerCase ? withLowerHex(echo) : echo);
    if (faults_.oneCharEcho) {
        cut_ = true;
        return text.substr(0, 1);
    }
    return text;
}

std::string FaultInjector::payloadText(const std::string &payload) {
    std::string text = faults_.lowerCase ? withLowerHex(payload) : payload;
    // With 5 characters allowed, payloads of 3 and 4 are sent as 3 and 2, and later ones as
    // nothing; no value means no limit.
    if (payloadLeft_) {
        const auto kept = std::min(*payloadLeft_, text.size());
        text.resize(kept);
        *payloadLeft_ -= kept;
    }
    return text;
}

std::string FaultInjector::garbage(std::size_t count) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += static_cast<char>(byte(random_));
    return text;
}
