#pragma once

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Region.h"

#include <span>

namespace lumetta {

// The part of the keyboard area that no key covers: what a moving rubber band repaints, so that
// the frame moves without the keys being drawn again.
gfx::Region gapRegion(const gfx::Rect& keyboardArea, std::span<const gfx::Rect> keyRects);

} // namespace lumetta
