#include "platform/core/DelayMicroseconds.h"

#include <algorithm>
#include <ctime>
#include <sys/prctl.h>

namespace lumetta::core {

namespace {

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// The kernel may end a timed sleep up to the thread's timer slack (50 us by default) after the
// asked time, to group wake-ups; a pause lowers it to a microsecond for its own sleep only.
constexpr unsigned long kPauseSlackNs = 1000;

// Sleeps until an absolute time of the monotonic clock, which the steady clock reads, so a
// sleep interrupted by a signal resumes towards the same deadline.
void sleepUntilSteady(TimePoint until) {
    const auto sinceEpoch = until.time_since_epoch();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    timespec at{};
    at.tv_sec = static_cast<std::time_t>(seconds.count());
    at.tv_nsec = static_cast<long>((sinceEpoch - seconds).count());
    const int slack = ::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    ::prctl(PR_SET_TIMERSLACK, kPauseSlackNs, 0, 0, 0);
    ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
    if (slack > 0) {
        ::prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(slack), 0, 0, 0);
    }
}

} // namespace

void delayFor(Duration duration, const Clock& clock,
              const std::function<void(TimePoint)>& sleepUntil, WakeLateness& lateness) {
    const TimePoint deadline = clock.now() + duration;
    const TimePoint wakeAt = deadline - lateness.spinMargin();
    TimePoint now = clock.now();
    if (now < wakeAt) {
        do {
            sleepUntil(wakeAt);
            now = clock.now();
        } while (now < wakeAt);
        lateness.record(now - wakeAt);
    }
    while (now < deadline) {
        relax();
        now = clock.now();
    }
}

void DelayMicroseconds(std::uint64_t microseconds) {
    // Keeps the span representable in nanoseconds (about 290 years).
    constexpr std::uint64_t longest = std::uint64_t{INT64_MAX} / 1000;
    auto span =
        std::chrono::microseconds(static_cast<std::int64_t>(std::min(microseconds, longest)));
    thread_local WakeLateness lateness;
    delayFor(span, Clock::steady(), sleepUntilSteady, lateness);
}

} // namespace lumetta::core
