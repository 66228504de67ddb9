#include "platform/core/TerminationSignals.h"
#include "RecordingWindow.h"
#include "platform/core/EventLoop.h"
#include "support/PollUntil.h"

#include <gtest/gtest.h>

#include <csignal>

namespace lumetta::core::test {
namespace {

constexpr MessageId kEnd = msg::FirstUser + 9;

// Each signal that ends a session (service stop, Ctrl-C, logout) arrives as the window's message,
// on the window's thread, instead of ending the process where it stands.
TEST(TerminationSignals, EachEndingSignalBecomesOneMessageOfTheLoop) {
    RecordingWindow window;
    const TerminationSignals signals(window.handle(), kEnd);
    ASSERT_TRUE(signals.active());
    const int ending[] = {SIGTERM, SIGINT, SIGHUP};
    for (const int number : ending) {
        SCOPED_TRACE(number);
        const std::size_t before = window.received().size();
        ASSERT_EQ(::raise(number), 0);
        ASSERT_TRUE(lumetta::testing::pollUntil([&] {
            EventLoop::pumpOne();
            return window.received().size() > before;
        }));
        const Received got = window.received().back();
        EXPECT_EQ(got.id, kEnd);
        EXPECT_EQ(got.wParam, static_cast<WParam>(number));
        EXPECT_EQ(got.thread, std::this_thread::get_id());
    }
    EXPECT_EQ(signals.received(), 3);
}

// Only one watcher holds the signals at a time; the second knows it has none, and the first
// still gets them.
TEST(TerminationSignals, ASecondWatcherStaysInactive) {
    RecordingWindow first, second;
    const TerminationSignals holding(first.handle(), kEnd);
    const TerminationSignals late(second.handle(), kEnd);
    EXPECT_TRUE(holding.active());
    EXPECT_FALSE(late.active());
    ASSERT_EQ(::raise(SIGHUP), 0);
    EXPECT_TRUE(lumetta::testing::pollUntil([&] {
        EventLoop::pumpOne();
        return !first.received().empty();
    }));
    EXPECT_TRUE(second.received().empty());
}

} // namespace
} // namespace lumetta::core::test
