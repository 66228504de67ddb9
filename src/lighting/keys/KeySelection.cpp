/*
 * Connects the page's mouse events to a RubberBand over the key geometry, setting the band's area
 * to the keyboard area on each press. Moves that change the band capture the mouse and report the
 * keys under it through hooks_.show, and a release with area reports them through hooks_.apply.
 * Every change to the frame repaints only the gap region.
 */
#include "lighting/keys/KeySelection.h"

namespace lumetta {

bool KeySelection::press(SelectionMode mode, gfx::Point point, bool allowed) {
    band_.setArea(keys_.keyboardArea());
    const bool wasActive = band_.active();
    const bool started = band_.begin(mode, point, allowed);
    // A press that drops a running band without starting a new one must still erase its frame.
    if (wasActive && !started) {
        repaintGaps(); // the dropped band's frame goes
    }
    return started;
}

void KeySelection::move(gfx::Point point, bool allowed) {
    if (band_.move(point, allowed) != RubberBand::Move::MOVED) {
        return;
    }
    if (!page_.hasCapture()) {
        page_.setCapture();
    }
    if (hooks_.show) {
        hooks_.show(band_.mode(), keys_.keysUnder(band_));
    }
    repaintGaps();
}

bool KeySelection::release() {
    if (page_.hasCapture()) {
        ui::Window::releaseCapture();
    }
    const SelectionMode mode = band_.mode();
    // Mode, keys and activity are read before end() clears the band.
    const KeyFlags under = keys_.keysUnder(band_);
    const bool wasActive = band_.active();
    if (!band_.end()) {
        if (wasActive) {
            repaintGaps(); // the frame of a band without area goes
        }
        return false;
    }
    if (hooks_.apply) {
        hooks_.apply(mode, under);
    }
    repaintGaps();
    return true;
}

void KeySelection::paintFrame(gfx::Painter& painter) const {
    if (!band_.active()) {
        return;
    }
    painter.frame(band_.rect(), SELECTION_FRAME_COLOR);
}

void KeySelection::repaintGaps() {
    page_.invalidate(keys_.gaps());
    page_.update();
}

} // namespace lumetta
