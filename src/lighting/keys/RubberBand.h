#pragma once

#include "platform/gfx/Geometry.h"

namespace lumetta {

enum class SelectionMode { CLEAR = 0, PAINT = 1 };

// The rubber band with which keys are painted or cleared many at a time. It lives inside the
// keyboard area: it starts only there, and moves outside it are ignored, so the rectangle keeps
// the last point inside.
class RubberBand {
public:
    enum class Move {
        IGNORED,   // no selection, or the point is outside the area, or selecting is not allowed
        AT_ANCHOR, // back on the press point: nothing is selected yet
        MOVED,     // the rectangle changed: capture the mouse, show the keys, repaint the gaps
    };

    explicit RubberBand(gfx::Rect area = {}) : area_(area) {}

    void setArea(gfx::Rect area) { area_ = area; }
    gfx::Rect area() const { return area_; }

    // A button press at `point`. A selection still active is dropped first. Starts only when
    // selecting is allowed and the point is inside the area; returns whether it started.
    bool begin(SelectionMode mode, gfx::Point point, bool allowed);

    Move move(gfx::Point point, bool allowed);

    // The button went up. True when the selection is to be applied (its rectangle has a width
    // and a height); false when there was none or it has no area, which makes the release an
    // ordinary click. The selection is over either way.
    bool end();

    // Drops a selection without applying it.
    void cancel() { active_ = false; }

    bool active() const { return active_; }
    SelectionMode mode() const { return mode_; }
    gfx::Point anchor() const { return anchor_; }
    gfx::Point current() const { return current_; }
    // The rectangle spanned by anchor and current point.
    gfx::Rect rect() const;
    // Whether a key whose button covers `keyRect` lies under the band. A band without width or
    // height covers no key.
    bool covers(const gfx::Rect& keyRect) const;

private:
    gfx::Rect area_;
    bool active_ = false;
    SelectionMode mode_ = SelectionMode::PAINT;
    gfx::Point anchor_;
    gfx::Point current_;
};

} // namespace lumetta
