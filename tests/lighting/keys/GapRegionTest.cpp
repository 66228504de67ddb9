/*
 * Checks gapRegion against a reference made by painting on a 40 by 30 surface: gapsFromPicture
 * draws a white page, a black keyboard area and white keys, then regionFromPicture turns every
 * non-white pixel into the expected region. For each row the two regions are compared pixel by
 * pixel over the whole surface. Each row also checks that both regions agree on being empty and
 * that no key rectangle touches a gap.
 */
#include "lighting/keys/GapRegion.h"

#include "platform/gfx/Color.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/Surface.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumetta {
namespace {

using gfx::Rect;

// The region the way a page computes it from a picture: white page, black keyboard area, white
// keys; every pixel that is not white is a gap.
gfx::Region gapsFromPicture(const Rect& area, const std::vector<Rect>& keys) {
    // The size must match the 40 by 30 loops in the test; every row's rectangles lie within it,
    // including "keys cover all", whose key is the full surface.
    gfx::Surface picture(40, 30);
    {
        // The painter lives only in this block, so it is gone before regionFromPicture reads the
        // picture.
        gfx::Painter painter(picture);
        painter.fill(picture.bounds(), gfx::sysColor(255, 255, 255));
        painter.fill(area, gfx::sysColor(0, 0, 0));
        for (const Rect& key : keys) {
            // Keys are painted after the area, so they win where they overlap it; the part of a
            // key past the area paints white over white page and adds nothing.
            painter.fill(key, gfx::sysColor(255, 255, 255));
        }
    }
    return gfx::regionFromPicture(picture);
}

TEST(GapRegion, AreaMinusTheKeys) {
    struct Row {
        const char* what;
        Rect area;
        std::vector<Rect> keys;
    };
    const Row rows[] = {
        {"no keys", {2, 2, 38, 28}, {}},
        {"one key", {2, 2, 38, 28}, {{5, 5, 10, 10}}},
        {"touching keys", {2, 2, 38, 28}, {{5, 5, 10, 10}, {10, 5, 15, 10}, {5, 10, 15, 12}}},
        {"overlapping keys", {2, 2, 38, 28}, {{5, 5, 12, 10}, {8, 7, 20, 14}}},
        {"key past the area", {2, 2, 20, 20}, {{15, 15, 30, 25}}},
        {"keys cover all", {4, 4, 8, 8}, {{0, 0, 40, 30}}},
    };
    for (const Row& row : rows) {
        const gfx::Region gaps = gapRegion(row.area, row.keys);
        const gfx::Region expected = gapsFromPicture(row.area, row.keys);
        int differing = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                // The bool difference counts each pixel where exactly one region holds the point.
                differing += gaps.contains(gfx::Point{x, y}) != expected.contains(gfx::Point{x, y});
            }
        }
        EXPECT_EQ(differing, 0) << row.what;
        // In "keys cover all" the area 4,4 to 8,8 lies wholly inside the key 0,0 to 40,30, so both
        // regions must come out empty.
        EXPECT_EQ(gaps.empty(), expected.empty()) << row.what;
        for (const Rect& key : row.keys) {
            EXPECT_FALSE(gaps.intersects(key)) << row.what;
        }
    }
}

} // namespace
} // namespace lumetta
