#pragma once

#include "platform/gfx/Surface.h"

namespace lumetta {

// The numbered bitmaps the widgets draw with (the scroll-bar part grids 131, 133 and 134, the
// sub-menu arrow 136, row icons). The program registers them once at start from what it carries
// embedded; a widget asking for a number nobody registered gets null and draws without it.
const gfx::Surface* SkinBitmapResource(int id);
void RegisterSkinBitmapResource(int id, gfx::Surface picture);

namespace skinbitmap {
inline constexpr int ScrollBar = 131;
inline constexpr int ScrollBarSmall = 133;
inline constexpr int ScrollBarMedium = 134;
inline constexpr int SubMenuArrow = 136;
} // namespace skinbitmap

} // namespace lumetta
