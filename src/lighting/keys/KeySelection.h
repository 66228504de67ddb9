#pragma once

#include "lighting/keys/KeyGeometry.h"
#include "lighting/keys/RubberBand.h"
#include "platform/gfx/Painter.h"
#include "platform/ui/Window.h"

#include <functional>

namespace lumetta {

inline constexpr gfx::SysColor SELECTION_FRAME_COLOR = 0x000000FF;

// The rubber band on the LED page's keyboard picture: the page hands it presses, moves and
// releases in its own client coordinates; it keeps the mouse while the band is out, tells the
// page which keys lie under it, and repaints only the gaps between the keys so that the frame
// moves without the keys being drawn again.
class KeySelection {
public:
    struct Hooks {
        // The keys under the band changed: show them as the band would leave them.
        std::function<void(SelectionMode, const KeyFlags&)> show;
        // The band was released away from its anchor: write it into the record.
        std::function<void(SelectionMode, const KeyFlags&)> apply;
    };

    KeySelection(ui::Window& page, const KeyGeometry& keys, Hooks hooks)
        : page_(page), keys_(keys), hooks_(std::move(hooks)) {}

    // A button press at `point`: starts a band when selecting is allowed and the point lies in
    // the keyboard area. Returns whether one started.
    bool press(SelectionMode mode, gfx::Point point, bool allowed);
    // A move while a button is held.
    void move(gfx::Point point, bool allowed);
    // The button went up. True when a band was applied; false makes the release a click.
    bool release();

    bool active() const { return band_.active(); }
    const RubberBand& band() const { return band_; }

    // Draws the band's frame over the page's picture.
    void paintFrame(gfx::Painter& painter) const;

private:
    void repaintGaps();

    ui::Window& page_;
    const KeyGeometry& keys_;
    Hooks hooks_;
    RubberBand band_;
};

} // namespace lumetta
