/*
 * Tests a colour generator that runs red, green and blue as triangle waves, one level per step.
 * From reset, red falls from 255 while green rises, and blue starts only once green passes half
 * way. Beyond single steps, the tests check that levels stay within 0..255, that reset restarts
 * the sequence, and that colorCycleTick advances by a step count taken from the speed of the layer
 * the profile shows.
 */
#include "lighting/preview/ColorCycleGenerator.h"
#include "lighting/preview/LivePreview.h"

#include "lighting/model/LayerDefaults.h"

#include <gtest/gtest.h>

namespace lumetta {
namespace {

using Gen = ColorCycleGenerator;

TEST(ColorCycleGenerator, FirstStepFromReset) {
    Gen gen;
    EXPECT_EQ(gen.step(), makeColor(255, 0, 0));
    EXPECT_EQ(gen.channel(0).direction, Gen::FALLING);
    EXPECT_EQ(gen.channel(1).direction, Gen::RISING);
    EXPECT_EQ(gen.channel(2).direction, Gen::NOT_STARTED);
    // Red falls from the top, green rises from the bottom.
    EXPECT_EQ(gen.step(), makeColor(255, 1, 0));
    EXPECT_EQ(gen.step(), makeColor(254, 2, 0));
}

TEST(ColorCycleGenerator, BlueStartsOnceGreenIsHalfWay) {
    Gen gen;
    int steps = 0;
    // The 1000-step cap ends the loop if blue never starts, so the count check fails instead of
    // the test hanging.
    while (gen.channel(2).direction == Gen::NOT_STARTED && steps < 1000) {
        gen.step();
        ++steps;
    }
    // Green rises one level per step from the first step, so it reaches 128 after 128 steps and
    // blue starts in the step after that.
    EXPECT_EQ(steps, 129);
    EXPECT_GE(gen.channel(1).level, 128);
}

TEST(ColorCycleGenerator, RunsTriangleWavesWithinTheBase) {
    Gen gen;
    int lowestRed = 255;
    int highestBlue = 0;
    for (int i = 0; i < 2000; ++i) {
        const Color c = gen.step();
        lowestRed = std::min<int>(lowestRed, colorRed(c));
        highestBlue = std::max<int>(highestBlue, colorBlue(c));
        for (int ch = 0; ch < 3; ++ch) {
            ASSERT_GE(gen.channel(ch).level, 0) << "step " << i;
            ASSERT_LE(gen.channel(ch).level, 255) << "step " << i;
        }
    }
    EXPECT_EQ(lowestRed, 0);
    EXPECT_EQ(highestBlue, 255);
}

TEST(ColorCycleGenerator, ResetStartsOver) {
    Gen gen;
    const Color first = gen.step();
    gen.advance(300);
    gen.reset();
    // After reset the colour reads (254, 0, 0), yet the next step returns (255, 0, 0), the same as
    // a fresh generator's first step.
    EXPECT_EQ(gen.color(), makeColor(254, 0, 0));
    EXPECT_EQ(gen.step(), first);
}

TEST(ColorCycleGenerator, TickAdvancesByTheShownSpeed) {
    struct Row {
        EffectCode shown;
        int baseSpeed;
        int multiSpeed;
        int steps;
    };
    // The steps per tick fit 2 × speed + 1 of the shown layer: base speed for COLOR_CYCLE,
    // multi-layer speed for MULTILAYER. So speed 6 gives 13, 3 gives 7, 2 gives 5 and 0 gives 1.
    const Row rows[] = {
        {EffectCode::COLOR_CYCLE, 6, 0, 13}, {EffectCode::COLOR_CYCLE, 0, 6, 1},
        {EffectCode::COLOR_CYCLE, 3, 3, 7},  {EffectCode::MULTILAYER, 0, 6, 13},
        {EffectCode::MULTILAYER, 6, 2, 5},
    };
    for (const Row& row : rows) {
        ProfileRecord profile{};
        profile.shownEffect = row.shown;
        profile.baseLayer.colorCycleParams.speed = static_cast<std::uint8_t>(row.baseSpeed);
        profile.multiLayer.colorCycleParams.speed = static_cast<std::uint8_t>(row.multiSpeed);
        Gen ticked;
        Gen stepped;
        // Three ticks in a row check that each tick continues from where the previous one stopped
        // rather than from the start.
        for (int tick = 0; tick < 3; ++tick) {
            Color expected = 0;
            for (int i = 0; i < row.steps; ++i) {
                expected = stepped.step();
            }
            EXPECT_EQ(colorCycleTick(ticked, profile), expected) << "steps " << row.steps;
        }
        EXPECT_EQ(ticked.channel(0), stepped.channel(0));
        EXPECT_EQ(ticked.channel(1), stepped.channel(1));
    }
}

} // namespace
} // namespace lumetta
