#include "lighting/keys/KeyGeometry.h"

#include "lighting/keys/GapRegion.h"

namespace lumetta {

void KeyGeometry::begin() {
    count_ = 0;
    pageRects_.fill({});
    maskRects_.fill({});
    gaps_ = gfx::Region();
}

void KeyGeometry::place(int keyIndex, gfx::Rect pageRect, gfx::Rect maskRect) {
    if (keyIndex < 0 || keyIndex >= MAX_KEYS) {
        return;
    }
    pageRects_[keyIndex] = pageRect;
    maskRects_[keyIndex] = maskRect;
    if (keyIndex >= count_) {
        count_ = keyIndex + 1;
    }
}

void KeyGeometry::end() {
    gaps_ = gapRegion(area_, pageRects());
}

KeyFlags KeyGeometry::keysUnder(const RubberBand& band) const {
    KeyFlags under{};
    for (int key = 0; key < count_; ++key) {
        under[key] = band.covers(pageRects_[key]);
    }
    return under;
}

int KeyGeometry::keyAt(gfx::Point point) const {
    for (int key = 0; key < count_; ++key) {
        if (pageRects_[key].contains(point)) {
            return key;
        }
    }
    return -1;
}

} // namespace lumetta
