#pragma once

#include "lighting/model/Color.h"

#include <array>
#include <cstdint>

namespace lumetta {

// The colour-cycle preview: three triangle waves, red first, each channel starting once the one
// before it has risen half way, so the colour runs through the hues.
class ColorCycleGenerator {
public:
    enum Direction : int { NOT_STARTED = -1, FALLING = 0, RISING = 1 };

    struct Channel {
        int output;
        int level; // 0..255
        int direction;
        bool operator==(const Channel&) const = default;
    };

    ColorCycleGenerator() { reset(); }

    void reset();
    // One step; returns the new colour.
    Color step();
    // `steps` steps (at least one); returns the last colour.
    Color advance(int steps);

    Color color() const;
    const Channel& channel(int c) const { return channels_[c]; }
    Color base() const { return base_; }
    int stepSize() const { return stepSize_; }

private:
    Color base_ = COLOR_WHITE;
    std::array<Channel, 3> channels_{}; // red, green, blue
    int stepSize_ = 1;
};

// Generator steps per 50 ms tick for a colour-cycle speed level.
inline constexpr int colorCycleSteps(std::uint8_t speed) {
    return 2 * speed + 1;
}

} // namespace lumetta
