/*
 * Runs the LED page's preview timers through the page's setTimer and killTimer. A refresh calls
 * stop before and start after. onTimer turns colour-cycle ticks into paint calls and the repaint
 * timer into one repaint.
 */
#include "lighting/preview/PreviewTimers.h"

#include <chrono>

namespace lumetta {

void PreviewTimers::stop() {
    killTimer_(COLOR_CYCLE_TIMER);
    killTimer_(KEY_REPAINT_TIMER);
    animating_ = false;
}

void PreviewTimers::start(const PreviewOutcome& outcome) {
    if (outcome.colorCycle) {
        // animating_ takes setTimer_'s result, so it stays false when the timer cannot be set.
        animating_ =
            setTimer_(COLOR_CYCLE_TIMER, std::chrono::milliseconds(COLOR_CYCLE_INTERVAL_MS));
    }
    setTimer_(KEY_REPAINT_TIMER, std::chrono::milliseconds(KEY_REPAINT_DELAY_MS));
}

bool PreviewTimers::onTimer(core::TimerId id, const ProfileRecord& profile) {
    if (id == COLOR_CYCLE_TIMER) {
        // The generator advances on every tick, even while painting is suspended or no paint hook
        // is set.
        const Color color = colorCycleTick(generator_, profile);
        if (hooks_.paintCycle && !(hooks_.paintingSuspended && hooks_.paintingSuspended())) {
            hooks_.paintCycle(color);
        }
        return true;
    }
    if (id == KEY_REPAINT_TIMER) {
        // Killed on its first tick, which makes this timer one-shot.
        killTimer_(KEY_REPAINT_TIMER);
        if (hooks_.repaintKeys) {
            hooks_.repaintKeys();
        }
        return true;
    }
    // Other ids are left to the page.
    return false;
}

} // namespace lumetta
