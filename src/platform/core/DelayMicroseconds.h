#pragma once

#include "platform/core/Clock.h"
#include "platform/core/WakeLateness.h"

#include <cstdint>
#include <functional>

namespace lumetta::core {

// Waits at least the given number of microseconds and only a few longer. It sleeps until a
// little before the deadline, by how late this thread's recent sleeps woke, and spins the rest,
// so a pause neither burns a core nor ends late by a scheduler's wake-up.
void DelayMicroseconds(std::uint64_t microseconds);

// The same on a given clock. sleepUntil returns at the given time of that clock or later, or
// earlier when interrupted; lateness learns from each wake-up.
void delayFor(Duration duration, const Clock& clock,
              const std::function<void(TimePoint)>& sleepUntil, WakeLateness& lateness);

} // namespace lumetta::core
