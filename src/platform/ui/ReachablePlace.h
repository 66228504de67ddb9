#pragma once

#include "platform/gfx/Geometry.h"

namespace lumetta::ui {

// How much of a window dragged by its body stays on the work area: its top band, where it is
// grabbed, in full height, and this much of its width.
inline constexpr int kReachableBand = 40;
inline constexpr int kReachableWidth = 80;

// Where a window of this rectangle may go so that it can still be grabbed again: its top edge
// within the work area and at least its top band above the work area's bottom; at least
// kReachableWidth of it (or all of a narrower one) between the work area's sides.
gfx::Point reachablePlace(const gfx::Rect& window, const gfx::Rect& workArea);

} // namespace lumetta::ui
