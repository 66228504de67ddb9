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

} // namespace
} // namespace lumetta
