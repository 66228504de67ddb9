#include "lighting/keys/KeyGeometry.h"

#include <gtest/gtest.h>

namespace lumetta {
namespace {

using gfx::Rect;

TEST(KeyGeometry, ReloadLeavesNothingOfTheOldLayout) {
    KeyGeometry keys;
    keys.setKeyboardArea({0, 0, 100, 40});
    keys.begin();
    for (int key = 0; key < 5; ++key) {
        keys.place(key, Rect::fromSize(key * 20, 0, 18, 18), Rect::fromSize(key * 20, 0, 18, 18));
    }
    keys.end();
    EXPECT_EQ(keys.keyCount(), 5);
    EXPECT_EQ(keys.keyAt({85, 5}), 4);

    keys.begin();
    keys.place(0, Rect::fromSize(0, 20, 50, 18), Rect::fromSize(0, 0, 50, 18));
    keys.place(1, Rect::fromSize(50, 20, 50, 18), Rect::fromSize(50, 0, 50, 18));
    keys.end();
    EXPECT_EQ(keys.keyCount(), 2);
    EXPECT_EQ(keys.keyAt({85, 5}), -1);
    EXPECT_EQ(keys.pageRect(4), Rect{});
    EXPECT_TRUE(keys.gaps().contains(gfx::Point{85, 5})); // where the old key was is a gap now
    EXPECT_FALSE(keys.gaps().contains(gfx::Point{85, 25}));
}

TEST(KeyGeometry, KeysUnderTheBand) {
    KeyGeometry keys;
    keys.setKeyboardArea({0, 0, 100, 40});
    keys.begin();
    for (int key = 0; key < 5; ++key) {
        keys.place(key, Rect::fromSize(key * 20, 0, 18, 18), {});
    }
    keys.end();
    RubberBand band(keys.keyboardArea());
    band.begin(SelectionMode::PAINT, {25, 30}, true);
    band.move({65, 10}, true);
    const KeyFlags under = keys.keysUnder(band);
    EXPECT_EQ((std::vector<bool>(under.begin(), under.begin() + 6)),
              (std::vector<bool>{false, true, true, true, false, false}));
}

// An L-shaped key's rectangle takes in the corner of a smaller key: the corner stays the smaller
// key's for pointing and for the band, and the rest of the rectangle is the larger key's.
TEST(KeyGeometry, AnOverlapBelongsToTheSmallerKey) {
    KeyGeometry keys;
    keys.setKeyboardArea({0, 0, 100, 60});
    keys.begin();
    keys.place(0, {50, 0, 80, 40}, {});  // the L: its upper part reaches left to 50
    keys.place(1, {30, 20, 58, 40}, {}); // below that part, its right end under the L's rectangle
    keys.place(2, {0, 0, 28, 18}, {});
    keys.end();
    ASSERT_TRUE(keys.cutArea(0));
    EXPECT_FALSE(keys.cutArea(1));
    EXPECT_FALSE(keys.cutArea(2));
    struct Case {
        gfx::Point point;
        int key;
    };
    const Case cases[] = {{{54, 10}, 0}, {{70, 30}, 0}, {{54, 30}, 1}, {{35, 30}, 1}, {{5, 5}, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(keys.keyAt(c.point), c.key) << c.point.x << "," << c.point.y;
        EXPECT_EQ(keys.cutArea(0)->contains(c.point), c.key == 0) << c.point.x << "," << c.point.y;
    }
    RubberBand band(keys.keyboardArea());
    band.begin(SelectionMode::PAINT, {52, 25}, true);
    band.move({56, 35}, true); // inside the overlap only
    KeyFlags under = keys.keysUnder(band);
    EXPECT_FALSE(under[0]);
    EXPECT_TRUE(under[1]);
    band.move({56, 10}, true); // up into the L's upper part
    under = keys.keysUnder(band);
    EXPECT_TRUE(under[0]);
    EXPECT_TRUE(under[1]);
}

} // namespace
} // namespace lumetta
