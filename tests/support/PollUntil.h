#pragma once

#include <chrono>
#include <thread>

namespace lumetta::testing {

// Checks `condition` every `step` until it holds or `timeout` has passed; whether it held. The
// way a test waits for another thread or process: never a fixed sleep.
template <typename Condition>
bool pollUntil(Condition condition,
               std::chrono::steady_clock::duration timeout = std::chrono::seconds(10),
               std::chrono::steady_clock::duration step = std::chrono::milliseconds(5)) {
    const auto giveUp = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= giveUp) {
            return condition();
        }
        std::this_thread::sleep_for(step);
    }
    return true;
}

} // namespace lumetta::testing
