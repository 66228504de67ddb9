/*
 * Collects each key's page and mask rectangles between begin and end; end then derives the gap
 * region and, for every key whose rectangle overlaps a smaller key's, a cut region. keysUnder and
 * keyAt use a key's cut region when it has one and its plain rectangle otherwise.
 */
#include "lighting/keys/KeyGeometry.h"

#include "lighting/keys/GapRegion.h"

namespace lumetta {

void KeyGeometry::begin() {
    count_ = 0;
    pageRects_.fill({});
    maskRects_.fill({});
    cut_.fill(std::nullopt);
    gaps_ = gfx::Region();
}

void KeyGeometry::place(int keyIndex, gfx::Rect pageRect, gfx::Rect maskRect) {
    if (keyIndex < 0 || keyIndex >= MAX_KEYS) {
        return;
    }
    pageRects_[keyIndex] = pageRect;
    maskRects_[keyIndex] = maskRect;
    // count_ is one past the highest index placed; skipped indexes below it stay empty rectangles.
    if (keyIndex >= count_) {
        count_ = keyIndex + 1;
    }
}

namespace {

long long areaOf(const gfx::Rect& r) {
    // Multiplied in long long so width times height cannot overflow int; an empty rectangle counts
    // as 0.
    return r.empty() ? 0 : static_cast<long long>(r.width()) * r.height();
}

} // namespace

void KeyGeometry::end() {
    gaps_ = gapRegion(area_, pageRects());
    for (int key = 0; key < count_; ++key) {
        const gfx::Rect& mine = pageRects_[key];
        for (int other = 0; other < count_; ++other) {
            const gfx::Rect& theirs = pageRects_[other];
            // Only strictly smaller overlapping keys are taken out, so equal areas never cut each
            // other; a 40x40 Enter overlapping a 20x20 key loses the overlap while the small key
            // keeps its whole rectangle.
            if (other == key || areaOf(theirs) >= areaOf(mine) ||
                mine.intersected(theirs).empty()) {
                continue;
            }
            if (!cut_[key]) {
                cut_[key] = gfx::Region(mine);
            }
            cut_[key]->subtract(theirs);
        }
    }
}

KeyFlags KeyGeometry::keysUnder(const RubberBand& band) const {
    KeyFlags under{};
    for (int key = 0; key < count_; ++key) {
        // A cut key counts when the band touches any part of its region.
        under[key] = cut_[key] ? cut_[key]->intersects(band.rect()) : band.covers(pageRects_[key]);
    }
    return under;
}

int KeyGeometry::keyAt(gfx::Point point) const {
    for (int key = 0; key < count_; ++key) {
        // Keys are tried in index order, so where areas still overlap the lowest index wins.
        if (cut_[key] ? cut_[key]->contains(point) : pageRects_[key].contains(point)) {
            return key;
        }
    }
    return -1;
}

} // namespace lumetta
