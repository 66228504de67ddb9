#pragma once

#include "platform/core/Clock.h"

#include <array>
#include <cstddef>

namespace lumetta::core {

// How late a thread's timed sleeps have woken lately, and from that how much of the end of a
// delay to spin rather than sleep. A delay may end a little late by design (kAllowedLateness),
// so a sleep that ends early by the usual lateness less that allowance, and wakes as late as
// most recent ones did, lands just after the deadline; only the few later wakes overshoot more.
class WakeLateness {
public:
    // The longest tail ever spun: a wake-up later than this is a busy machine, which a spin of
    // the processor the thread does not have cannot make up for.
    static constexpr Duration kLongestSpin = std::chrono::microseconds(200);
    // How much later than asked a delay may end when its sleep wakes as late as usual.
    static constexpr Duration kAllowedLateness = std::chrono::microseconds(25);
    // How many recent wake-ups count.
    static constexpr std::size_t kWindow = 32;

    void record(Duration late);
    // The 90th percentile of the recent lateness less kAllowedLateness, at most kLongestSpin;
    // kLongestSpin before the first wake-up is known.
    Duration spinMargin() const;

private:
    std::array<Duration, kWindow> recent_{};
    std::size_t count_ = 0;
    std::size_t next_ = 0;
};

} // namespace lumetta::core
