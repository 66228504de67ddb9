/*
 * Tests delayFor and WakeLateness: a delay sleeps until a margin before the deadline and spins on
 * the clock for the rest, with the margin learned from how late earlier sleeps woke. TickingClock
 * charges a microsecond for each reading. The fake sleep in each test jumps the clock to the asked
 * time plus a chosen oversleep while totalling the time slept, so time spun is the total less
 * that. A last test runs the real DelayMicroseconds against the steady clock.
 */
#include "platform/core/DelayMicroseconds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumetta::core::test {
namespace {

using std::chrono::microseconds;

// Every reading costs a microsecond, as a spin's reading of a real clock costs time.
class TickingClock : public Clock {
public:
    // now() is const yet moves time on, hence the mutable field.
    TimePoint now() const override {
        now_ += microseconds(1);
        return now_;
    }
    void set(TimePoint to) { now_ = to; }

private:
    mutable TimePoint now_{};
};

// Records each lateness oldest first, as a run of earlier sleeps would.
WakeLateness learned(const std::vector<int>& lateMicroseconds) {
    WakeLateness lateness;
    for (int late : lateMicroseconds) {
        lateness.record(microseconds(late));
    }
    return lateness;
}

TEST(DelayMicroseconds, SleepsToTheMarginAndEndsRightAfterTheDeadline) {
    struct Case {
        int asked;              // microseconds
        int oversleep;          // how late each sleep wakes
        std::vector<int> known; // the lateness learned before, which sets the margin
    };
    const std::vector<Case> cases = {
        {0, 0, {}},       {50, 0, {}},       {200, 0, {}},
        {201, 0, {}},     {3000, 0, {}},     {3000, 150, {}},
        {3000, 199, {}},  {1000000, 60, {}}, {3000, 40, {40}},
        {3000, 10, {40}}, {3000, 0, {0}},    {30, 0, {20}},
        {3000, 90, {40}}, {3000, 500, {}},   {3000, 45, {40, 40, 45}},
    };
    for (const auto& row : cases) {
        WakeLateness lateness = learned(row.known);
        const Duration margin = lateness.spinMargin();
        TickingClock clock;
        int sleeps = 0;
        Duration asleep{};
        const TimePoint start = clock.now();
        delayFor(
            microseconds(row.asked), clock,
            [&](TimePoint until) {
                ++sleeps;
                const TimePoint from = clock.now();
                clock.set(until + microseconds(row.oversleep));
                asleep += clock.now() - from;
            },
            lateness);
        const Duration took = clock.now() - start;
        const Duration lateBeyondMargin =
            std::max(Duration::zero(), microseconds(row.oversleep) - margin);
        const std::string label = "asked " + std::to_string(row.asked) + " us, oversleep " +
                                  std::to_string(row.oversleep) + " us, margin " +
                                  std::to_string(margin.count() / 1000) + " us";
        // The 5 us of slack in these checks covers the microsecond each clock reading costs.
        EXPECT_GE(took, microseconds(row.asked)) << label;
        // Oversleep that the margin does not cover makes the delay late by that much. For example,
        // 3000 us with 500 us oversleep and the 200 us initial margin may take up to 3000 + 5 +
        // 300 = 3305 us.
        EXPECT_LE(took, microseconds(row.asked + 5) + lateBeyondMargin) << label;
        EXPECT_LE(took - asleep, margin + microseconds(5)) << label << ": spun too long";
        EXPECT_LE(sleeps, 1) << label << ": one sleep is enough while it is not interrupted";
        // Delays no longer than the margin are spun whole. Those between the margin and the margin
        // plus 5 us may go either way, so only longer ones must sleep once.
        if (microseconds(row.asked) <= margin) {
            EXPECT_EQ(sleeps, 0) << label << ": a delay within the margin is spun whole";
        } else if (microseconds(row.asked) > margin + microseconds(5)) {
            EXPECT_EQ(sleeps, 1) << label;
        }
    }
}

TEST(DelayMicroseconds, AnInterruptedSleepSleepsAgainTowardsTheSameTime) {
    TickingClock clock;
    WakeLateness lateness = learned({20});
    std::vector<TimePoint> asked;
    const TimePoint start = clock.now();
    delayFor(
        microseconds(3000), clock,
        [&](TimePoint until) {
            asked.push_back(until);
            // The first sleep is cut short half way, the second wakes on time.
            clock.set(asked.size() == 1 ? start + microseconds(1500) : until);
        },
        lateness);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], asked[1]);
    EXPECT_GE(clock.now() - start, microseconds(3000));
    EXPECT_LE(clock.now() - start, microseconds(3000 + 5));
}

TEST(DelayMicroseconds, LearnsHowLateItsSleepsWake) {
    // Every sleep wakes 150 us late. The first delay, knowing nothing, spins the longest tail and
    // finds out; the next ones wake just after the deadline and hardly spin.
    TickingClock clock;
    WakeLateness lateness;
    Duration spun[3]{};
    for (Duration& spin : spun) {
        Duration asleep{};
        const TimePoint start = clock.now();
        delayFor(
            microseconds(3000), clock,
            [&](TimePoint until) {
                const TimePoint from = clock.now();
                clock.set(until + microseconds(150));
                asleep += clock.now() - from;
            },
            lateness);
        spin = clock.now() - start - asleep;
    }
    // With nothing learned the margin is 200 us, so a sleep waking 150 us late leaves about 50 us
    // to spin. After that the margin is near 150 - 25 = 125 us, and the sleep wakes about 25 us
    // after the deadline with almost nothing left to spin.
    EXPECT_GE(spun[0], microseconds(40));
    EXPECT_LE(spun[1], microseconds(5));
    EXPECT_LE(spun[2], microseconds(5));
    // The lateness seen also holds the clock's reading costs.
    EXPECT_GE(lateness.spinMargin(), microseconds(150) - WakeLateness::kAllowedLateness);
    EXPECT_LE(lateness.spinMargin(), microseconds(155) - WakeLateness::kAllowedLateness);
}

TEST(WakeLateness, SpinsTheNinetiethPercentileOfRecentWakeUpsLessTheAllowance) {
    struct Case {
        const char* what;
        std::vector<int> late; // recorded, oldest first
        int margin;
    };
    ASSERT_EQ(WakeLateness::kAllowedLateness, microseconds(25));
    std::vector<int> window(WakeLateness::kWindow, 60);
    std::vector<int> threeLate = window;
    threeLate[3] = threeLate[10] = threeLate[20] = 900;
    std::vector<int> fiveLate = threeLate;
    fiveLate[0] = fiveLate[1] = 900;
    std::vector<int> forgotten = fiveLate;
    forgotten.insert(forgotten.end(), WakeLateness::kWindow, 50);
    // With ten samples, the 90th percentile skips the single highest, so one 120 us gives 50 - 25
    // = 25 us while two give 120 - 25 = 95 us. Within a full window three outliers are skipped but
    // five are not, and 900 - 25 is capped at the 200 us longest spin.
    const std::vector<Case> cases = {
        {"nothing known yet", {}, 200},
        {"one wake-up", {65}, 40},
        {"lateness within the allowance spins nothing", {20}, 0},
        {"early wake-ups count as on time", {-10}, 0},
        {"steady", window, 35},
        {"three outliers of the window are ignored", threeLate, 35},
        {"five are not, up to the longest spin", fiveLate, 200},
        {"older than the window is forgotten", forgotten, 25},
        {"ten wake-ups, one late", {50, 50, 50, 50, 50, 50, 50, 50, 50, 120}, 25},
        {"ten wake-ups, two late", {50, 50, 50, 50, 50, 50, 50, 50, 120, 120}, 95},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(learned(row.late).spinMargin(), microseconds(row.margin)) << row.what;
    }
}

TEST(DelayMicroseconds, RealDelayIsNeverShort) {
    // Only the lower bound is checked, since real sleeps can wake late.
    for (int asked : {0, 1, 150, 1000, 3000, 3000, 3000}) {
        auto start = std::chrono::steady_clock::now();
        DelayMicroseconds(static_cast<std::uint64_t>(asked));
        EXPECT_GE(std::chrono::steady_clock::now() - start, microseconds(asked)) << asked;
    }
}

} // namespace
} // namespace lumetta::core::test
