#pragma once

#include "lighting/keys/RubberBand.h"
#include "lighting/model/CustomParams.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Region.h"

#include <array>
#include <span>

namespace lumetta {

// Per key index, a yes or no (a key under the rubber band, say).
using KeyFlags = std::array<bool, MAX_KEYS>;

// Where the keys of the loaded layout lie on the LED page and in the key mask, and the gaps
// between them inside the keyboard area. Rebuilt on every key-map load, in the loader's steps.
class KeyGeometry {
public:
    void setKeyboardArea(gfx::Rect area) { area_ = area; }
    gfx::Rect keyboardArea() const { return area_; }

    // Forgets the old layout's keys.
    void begin();
    // Key `keyIndex` covers `pageRect` on the page and `maskRect` in the key mask.
    void place(int keyIndex, gfx::Rect pageRect, gfx::Rect maskRect);
    // All keys are placed: the gap region is computed.
    void end();

    int keyCount() const { return count_; }
    gfx::Rect pageRect(int keyIndex) const { return pageRects_[keyIndex]; }
    gfx::Rect maskRect(int keyIndex) const { return maskRects_[keyIndex]; }
    std::span<const gfx::Rect> pageRects() const {
        return {pageRects_.data(), std::size_t(count_)};
    }
    const gfx::Region& gaps() const { return gaps_; }

    // The keys whose rectangles the band covers.
    KeyFlags keysUnder(const RubberBand& band) const;
    // The key under a page point, or -1.
    int keyAt(gfx::Point point) const;

private:
    gfx::Rect area_;
    int count_ = 0;
    std::array<gfx::Rect, MAX_KEYS> pageRects_{};
    std::array<gfx::Rect, MAX_KEYS> maskRects_{};
    gfx::Region gaps_;
};

} // namespace lumetta
