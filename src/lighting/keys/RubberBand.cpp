/*
 * Tracks an anchor and a current point inside the area between begin and end; the rectangle they
 * span decides which keys a selection covers.
 */
#include "lighting/keys/RubberBand.h"

#include <algorithm>
#include <cstdlib>

namespace lumetta {

bool RubberBand::begin(SelectionMode mode, gfx::Point point, bool allowed) {
    // Cleared first, so a refused press also ends any running band.
    active_ = false;
    if (!allowed || !area_.contains(point)) {
        return false;
    }
    active_ = true;
    mode_ = mode;
    anchor_ = point;
    current_ = point;
    return true;
}

RubberBand::Move RubberBand::move(gfx::Point point, bool allowed) {
    if (!active_ || !allowed || !area_.contains(point)) {
        return Move::IGNORED;
    }
    // The point is kept within the last column and row inside the area, right-1 and bottom-1.
    current_ = {std::clamp(point.x, area_.left, area_.right - 1),
                std::clamp(point.y, area_.top, area_.bottom - 1)};
    return current_ == anchor_ ? Move::AT_ANCHOR : Move::MOVED;
}

bool RubberBand::end() {
    // A band without width or height covers no key: there is nothing to apply.
    const bool apply = active_ && current_.x != anchor_.x && current_.y != anchor_.y;
    active_ = false;
    return apply;
}

gfx::Rect RubberBand::rect() const {
    const int left = std::min(anchor_.x, current_.x);
    const int top = std::min(anchor_.y, current_.y);
    // Sized by the distance between the points: a band from (5,5) to (2,9) spans 2,5 to 5,9, and a
    // current point on the anchor gives an empty rectangle.
    return {left, top, left + std::abs(current_.x - anchor_.x),
            top + std::abs(current_.y - anchor_.y)};
}

bool RubberBand::covers(const gfx::Rect& keyRect) const {
    return !rect().intersected(keyRect).empty();
}

} // namespace lumetta
