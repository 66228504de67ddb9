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
        return CUSBDriver::Transact(report);
    }
    void busyWait(std::chrono::microseconds span) override {
        floor += span;
        CUSBDriver::busyWait(span);
    }
    void sleep(std::chrono::milliseconds span) override {
        floor += span;
        CUSBDriver::sleep(span);
    }

    std::uint64_t transactions = 0;
    std::chrono::microseconds floor{0};
};

} // namespace lumetta
