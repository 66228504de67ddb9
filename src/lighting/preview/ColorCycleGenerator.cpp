/*
 * Generates the colour-cycle preview colour from three triangle waves, one per channel, each
 * scaled by a base colour. reset sets the start state; step moves each started channel by
 * stepSize_; advance repeats step; color packs the three outputs. Channels start in order: green
 * once red's level reaches 128, and blue once green's does.
 */
#include "lighting/preview/ColorCycleGenerator.h"

namespace lumetta {

namespace {

// Byte `c` of the colour, counting from the lowest byte.
int baseChannel(Color base, int c) {
    return static_cast<int>((base >> (8 * c)) & 0xFF);
}

} // namespace

void ColorCycleGenerator::reset() {
    base_ = COLOR_WHITE;
    // Red starts at 254, so the first step gives full red and turns it FALLING. Green starts on
    // that same step because 254 >= 128. Blue starts about 128 steps later, once green has climbed
    // to 128.
    channels_ = {Channel{254, 254, NOT_STARTED}, Channel{0, 0, NOT_STARTED},
                 Channel{0, 0, NOT_STARTED}};
    stepSize_ = 1;
}

Color ColorCycleGenerator::step() {
    Channel& red = channels_[0];
    Channel& green = channels_[1];
    Channel& blue = channels_[2];
    if (red.direction == NOT_STARTED) {
        red.direction = RISING;
    }
    if (green.direction == NOT_STARTED && red.level >= 128) {
        green.direction = RISING;
    }
    if (blue.direction == NOT_STARTED && green.level >= 128) {
        blue.direction = RISING;
    }
    for (int c = 0; c < 3; ++c) {
        Channel& ch = channels_[c];
        const int base = baseChannel(base_, c);
        if (ch.direction == NOT_STARTED) {
            continue;
        }
        // The output follows the level before this step's move. At the turning points it is
        // replaced by the full base or by 0.
        ch.output = base * ch.level / 255;
        if (ch.direction == RISING) {
            ch.level += stepSize_;
            if (ch.level > 254) {
                ch.output = base;
                ch.direction = FALLING;
            }
        } else {
            ch.level -= stepSize_;
            if (ch.level <= 0) {
                ch.output = 0;
                ch.direction = RISING;
            }
        }
    }
    return color();
}

// A `steps` of 0 or less still performs one step.
Color ColorCycleGenerator::advance(int steps) {
    Color last = step();
    for (int i = 1; i < steps; ++i) {
        last = step();
    }
    return last;
}

Color ColorCycleGenerator::color() const {
    return makeColor(static_cast<std::uint8_t>(channels_[0].output),
                     static_cast<std::uint8_t>(channels_[1].output),
                     static_cast<std::uint8_t>(channels_[2].output));
}

} // namespace lumetta
