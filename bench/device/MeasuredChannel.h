#pragma once

// A command channel that also adds up the time its commands are meant to take: every prescribed
// pause, pacing wait and sleep. The simulated keyboard answers inside the pause that follows
// each write, so the answer adds nothing of its own; the sum is the floor of a pass on the wire.

#include "device/channel/CUSBDriver.h"

#include <chrono>
#include <cstdint>

namespace lumetta {

class MeasuredChannel : public CUSBDriver {
public:
    using CUSBDriver::CUSBDriver;

    int Transact(CommandReport& report) override {
        ++transactions;
        const int result = CUSBDriver::Transact(report);
        lastAnswered = std::chrono::steady_clock::now();
        return result;
    }
    void busyWait(std::chrono::microseconds span) override {
        floor += span;
        CUSBDriver::busyWait(span);
    }
    void sleep(std::chrono::milliseconds span) override {
        floor += span;
        CUSBDriver::sleep(span);
    }

    // The floor with one USB frame (1 ms) per transaction on top, for a keyboard that answers
    // within the frame that follows each write.
    std::chrono::microseconds floorWithFrames() const {
        return floor + std::chrono::milliseconds(1) * transactions;
    }
    // Resets what the channel has added up, before the pass to be measured.
    void restart() {
        transactions = 0;
        floor = {};
    }

    std::uint64_t transactions = 0;
    std::chrono::microseconds floor{0};
    std::chrono::steady_clock::time_point lastAnswered;
};

} // namespace lumetta
