/*
 * Keeps the last kWindow wake-up delays in a ring buffer and picks a high percentile of them to
 * size the spin at the end of a delay.
 */
#include "platform/core/WakeLateness.h"

#include <algorithm>

namespace lumetta::core {

void WakeLateness::record(Duration late) {
    recent_[next_] = std::max(late, Duration::zero());
    next_ = (next_ + 1) % kWindow;
    count_ = std::min(count_ + 1, kWindow);
}

Duration WakeLateness::spinMargin() const {
    if (count_ == 0) {
        return kLongestSpin;
    }
    std::array<Duration, kWindow> sorted = recent_;
    const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(count_);
    // With 32 samples the index is 31 * 9 / 10 = 27, the 28th smallest; with one sample it is 0.
    const auto at = sorted.begin() + static_cast<std::ptrdiff_t>((count_ - 1) * 9 / 10);
    std::nth_element(sorted.begin(), at, end);
    return std::clamp(*at - kAllowedLateness, Duration::zero(), kLongestSpin);
}

} // namespace lumetta::core
