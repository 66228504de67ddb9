#pragma once

#include "lighting/keys/RubberBand.h"
#include "lighting/model/CustomParams.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Region.h"

#include <array>
#include <optional>
#include <span>

namespace lumetta {

// Per key index, a yes or no (a key under the rubber band, say).
using KeyFlags = std::array<bool, MAX_KEYS>;

// Where the keys of the loaded layout lie on the LED page and in the key mask, and the gaps
// between them inside the keyboard area. Rebuilt on every key-map load, in the loader's steps.
//
// Key rectangles may overlap: an L-shaped key (the tall Enter of ISO and JIS layouts) has the
// rectangle around both its parts, which takes in a corner of the key beside its lower part.
// Where two rectangles overlap, the smaller key has the overlap; the larger key's area is its
// rectangle less that.
class KeyGeometry {
public:
    void setKeyboardArea(gfx::Rect area) { area_ = area; }
    gfx::Rect keyboardArea() const { return area_; }

    // Forgets the old layout's keys.
    void begin();
    // Key `keyIndex` covers `pageRect` on the page and `maskRect` in the key mask.
    void place(int keyIndex, gfx::Rect pageRect, gfx::Rect maskRect);
    // All keys are placed: the gap region and the areas of overlapping keys are computed.
    void end();

    int keyCount() const { return count_; }
    gfx::Rect pageRect(int keyIndex) const { return pageRects_[keyIndex]; }
    gfx::Rect maskRect(int keyIndex) const { return maskRects_[keyIndex]; }
    std::span<const gfx::Rect> pageRects() const {
        return {pageRects_.data(), std::size_t(count_)};
    }
    const gfx::Region& gaps() const { return gaps_; }
    // A key's area on the page where it is not its whole page rectangle (it gives up overlaps
    // to smaller keys); none for the others.
    const std::optional<gfx::Region>& cutArea(int keyIndex) const { return cut_[keyIndex]; }

    // The keys whose areas the band covers.
    KeyFlags keysUnder(const RubberBand& band) const;
    // The key under a page point, or -1.
    int keyAt(gfx::Point point) const;

private:
    gfx::Rect area_;
    int count_ = 0;
    std::array<gfx::Rect, MAX_KEYS> pageRects_{};
    std::array<gfx::Rect, MAX_KEYS> maskRects_{};
    std::array<std::optional<gfx::Region>, MAX_KEYS> cut_{};
    gfx::Region gaps_;
};

} // namespace lumetta
