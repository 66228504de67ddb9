/*
 * Tests PreviewTimers, which on a window's timer messages advance the colour-cycle generator by
 * the shown speed and hand each colour to a paint callback, besides a one-shot key repaint. The
 * fixture puts a manual clock into the thread's message queue, so elapse moves time on and pumps
 * every message that falls due. TimerPage forwards timer messages back to the timers together with
 * the profile. Painting, suspension and repaint are callbacks into fixture members that the tests
 * read.
 */
#include "lighting/preview/PreviewTimers.h"

#include "lighting/model/LayerDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/MessageQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumetta {
namespace {

using namespace std::chrono_literals;

// The page: hands its timer messages to the timers.
class TimerPage : public core::Window {
public:
    PreviewTimers* timers = nullptr;
    ProfileRecord* profile = nullptr;

protected:
    // wParam carries the timer's identifier; timer messages that arrive before timers is set are
    // ignored.
    core::LResult handleMessage(core::MessageId id, core::WParam wParam, core::LParam) override {
        if (id == core::msg::Timer && timers) {
            timers->onTimer(wParam, *profile);
        }
        return 0;
    }
};

class PreviewTimersTest : public ::testing::Test {
protected:
    PreviewTimersTest() {
        core::MessageQueue::current().setClock(clock);
        resetProfile(profile);
        profile.shownEffect = EffectCode::COLOR_CYCLE;
        page.profile = &profile;
        page.timers = &timers;
    }
    // The page is destroyed and the steady clock restored, so later tests on this thread don't run
    // on this manual clock.
    ~PreviewTimersTest() override {
        page.destroy();
        core::MessageQueue::current().setClock(core::Clock::steady());
    }

    // Moves time on and handles everything that became due.
    void elapse(core::Duration span) {
        clock.advance(span);
        while (core::MessageQueue::current().pumpOne()) {
        }
    }

    core::ManualClock clock;
    ProfileRecord profile{};
    ColorCycleGenerator generator;
    std::vector<Color> painted;
    int repaints = 0;
    bool suspended = false;
    TimerPage page;
    // Declared last, so the page, the generator and the members the callbacks capture exist before
    // the timers are built.
    PreviewTimers timers{page,
                         generator,
                         {[this](Color c) { painted.push_back(c); }, [this] { return suspended; },
                          [this] { ++repaints; }}};
};

TEST_F(PreviewTimersTest, AnimationTicksEvery50msBySpeed) {
    profile.baseLayer.colorCycleParams.speed = 2; // five steps a tick
    PreviewOutcome outcome;
    outcome.colorCycle = true;
    generator.reset();
    timers.start(outcome);

    // At 49 ms nothing is painted. The first tick falls due at 50 ms and each later one 50 ms
    // after it, each painting the colour five steps further on.
    elapse(49ms);
    EXPECT_TRUE(painted.empty());
    ColorCycleGenerator expected;
    for (int tick = 1; tick <= 4; ++tick) {
        elapse(tick == 1 ? 1ms : 50ms);
        ASSERT_EQ(painted.size(), static_cast<std::size_t>(tick));
        EXPECT_EQ(painted.back(), expected.advance(5)) << "tick " << tick;
    }
    EXPECT_EQ(repaints, 1); // the key repaint is one-shot

    timers.stop();
    elapse(500ms);
    EXPECT_EQ(painted.size(), 4u);
    EXPECT_FALSE(timers.animating());
}

TEST_F(PreviewTimersTest, SuspendedPaintingStillAdvances) {
    PreviewOutcome outcome;
    outcome.colorCycle = true;
    timers.start(outcome);
    // While suspended, the two ticks paint nothing yet still advance the generator, so the third
    // tick paints the colour after three ticks' worth of steps at speed 3.
    suspended = true;
    elapse(50ms);
    elapse(50ms);
    EXPECT_TRUE(painted.empty());
    suspended = false;
    elapse(50ms);
    ColorCycleGenerator expected;
    expected.advance(2 * colorCycleSteps(3));
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted.back(), expected.advance(colorCycleSteps(3)));
}

TEST_F(PreviewTimersTest, NoAnimationForOtherEffects) {
    timers.start(PreviewOutcome{});
    elapse(30ms);
    elapse(200ms);
    EXPECT_TRUE(painted.empty());
    EXPECT_EQ(repaints, 1);
}

} // namespace
} // namespace lumetta
