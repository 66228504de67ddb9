#pragma once

#include "lighting/model/ProfileRecord.h"
#include "lighting/preview/ColorCycleGenerator.h"
#include "lighting/preview/LivePreview.h"
#include "platform/core/Message.h"
#include "platform/core/Window.h"

#include <functional>

namespace lumetta {

// The LED page's two timers: the colour-cycle animation every 50 ms and the one-shot repaint of
// the key buttons 30 ms after a refresh. They run on the page's own window; the page hands its
// timer messages to onTimer.
class PreviewTimers {
public:
    struct Hooks {
        // Paints the animated keys in the given colour.
        std::function<void(Color)> paintCycle;
        // True while the animation must not paint (a message dialog or the new-effect dialog is
        // open, or a rubber band is being dragged); the generator advances anyway.
        std::function<bool()> paintingSuspended;
        // Repaints the key buttons whose repaint is still pending.
        std::function<void()> repaintKeys;
    };

    // `page` is any window with setTimer and killTimer (a message-queue window or a page).
    template <class Page>
    PreviewTimers(const Page& page, ColorCycleGenerator& generator, Hooks hooks)
        : setTimer_(
              [&page](core::TimerId id, core::Duration every) { return page.setTimer(id, every); }),
          killTimer_([&page](core::TimerId id) { return page.killTimer(id); }),
          generator_(generator), hooks_(std::move(hooks)) {}

    // Stops both timers: a refresh starts from nothing, so no animation outlives its effect.
    void stop();
    // Starts what a refresh asks for: the animation when it runs, and the key repaint.
    void start(const PreviewOutcome& outcome);

    // A timer message of the page. Returns whether it was one of these timers.
    bool onTimer(core::TimerId id, const ProfileRecord& profile);

    bool animating() const { return animating_; }

private:
    std::function<bool(core::TimerId, core::Duration)> setTimer_;
    std::function<bool(core::TimerId)> killTimer_;
    ColorCycleGenerator& generator_;
    Hooks hooks_;
    bool animating_ = false;
};

} // namespace lumetta
