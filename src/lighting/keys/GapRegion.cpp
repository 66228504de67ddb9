/*
 * Computes the keyboard area less the union of all key rectangles, leaving only the gaps.
 */
#include "lighting/keys/GapRegion.h"

namespace lumetta {

gfx::Region gapRegion(const gfx::Rect& keyboardArea, std::span<const gfx::Rect> keyRects) {
    gfx::Region gaps(keyboardArea);
    gaps.subtract(gfx::Region::fromRects(keyRects));
    return gaps;
}

} // namespace lumetta
