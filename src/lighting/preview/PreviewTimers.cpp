#include "lighting/preview/PreviewTimers.h"

#include <chrono>

namespace lumetta {

PreviewTimers::PreviewTimers(const core::Window& page, ColorCycleGenerator& generator, Hooks hooks)
    : page_(page), generator_(generator), hooks_(std::move(hooks)) {}

void PreviewTimers::stop() {
    page_.killTimer(COLOR_CYCLE_TIMER);
    page_.killTimer(KEY_REPAINT_TIMER);
    animating_ = false;
}

void PreviewTimers::start(const PreviewOutcome& outcome) {
    if (outcome.colorCycle) {
        animating_ =
            page_.setTimer(COLOR_CYCLE_TIMER, std::chrono::milliseconds(COLOR_CYCLE_INTERVAL_MS));
    }
    page_.setTimer(KEY_REPAINT_TIMER, std::chrono::milliseconds(KEY_REPAINT_DELAY_MS));
}

bool PreviewTimers::onTimer(core::TimerId id, const ProfileRecord& profile) {
    if (id == COLOR_CYCLE_TIMER) {
        const Color color = colorCycleTick(generator_, profile);
        if (hooks_.paintCycle && !(hooks_.paintingSuspended && hooks_.paintingSuspended())) {
            hooks_.paintCycle(color);
        }
        return true;
    }
    if (id == KEY_REPAINT_TIMER) {
        page_.killTimer(KEY_REPAINT_TIMER);
        if (hooks_.repaintKeys) {
            hooks_.repaintKeys();
        }
        return true;
    }
    return false;
}

} // namespace lumetta
