// The built-in bitmaps the widgets draw with reach them at start-up, decoded at their grid sizes.
#include "shell/startup/SkinBitmaps.h"
#include "skin/widgets/SkinBitmapResources.h"

#include <gtest/gtest.h>

namespace lumetta {
namespace {

TEST(SkinBitmaps, TheWidgetsNumberedBitmapsAreRegisteredDecoded) {
    EXPECT_EQ(registerSkinBitmaps(), 4);
    // Scroll-bar parts are 9 x 3 cells of 36, 13 and 18 pixels.
    const struct {
        int id;
        int cell;
    } grids[] = {{skinbitmap::ScrollBar, 36},
                 {skinbitmap::ScrollBarSmall, 13},
                 {skinbitmap::ScrollBarMedium, 18}};
    for (const auto& grid : grids) {
        const gfx::Surface* picture = SkinBitmapResource(grid.id);
        ASSERT_NE(picture, nullptr) << grid.id;
        EXPECT_EQ(picture->width(), 9 * grid.cell) << grid.id;
        EXPECT_EQ(picture->height(), 3 * grid.cell) << grid.id;
    }
    const gfx::Surface* arrow = SkinBitmapResource(skinbitmap::SubMenuArrow);
    ASSERT_NE(arrow, nullptr);
    EXPECT_FALSE(arrow->empty());
}

} // namespace
} // namespace lumetta
