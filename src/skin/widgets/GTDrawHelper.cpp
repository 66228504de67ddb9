/*
 * Paints two-pixel bevelled frames and triangular markers through the painter's fill and triangle
 * calls, mixing system face and shadow colours with a fixed dark grey and white.
 */
#include "skin/widgets/GTDrawHelper.h"

#include "platform/gfx/Painter.h"
#include "platform/ui/SystemColors.h"

namespace lumetta {

namespace {

constexpr gfx::SysColor kDarkShadow = gfx::sysColor(0x69, 0x69, 0x69);
constexpr gfx::SysColor kLight = gfx::sysColor(0xFF, 0xFF, 0xFF);

} // namespace

void GTDrawHelper::DrawFrame(gfx::Painter& painter, int left, int top, int right, int bottom,
                             unsigned flags) {
    // Below 2 pixels there is no room for one line per side, so nothing is drawn; the inner bevel
    // needs at least 4.
    if (right - left < 2 || bottom - top < 2) {
        return;
    }
    const bool raised = (flags & Raised) != 0;
    // Sunken frames put dark on the top-left and light on the bottom-right; Raised swaps them.
    const gfx::SysColor outerTopLeft = raised ? kLight : ui::syscolor::Shadow;
    const gfx::SysColor outerBottomRight = raised ? kDarkShadow : kLight;
    const gfx::SysColor innerTopLeft = raised ? ui::syscolor::Face : kDarkShadow;
    const gfx::SysColor innerBottomRight = raised ? ui::syscolor::Shadow : ui::syscolor::Face;
    const auto bevel = [&](int l, int t, int r, int b, gfx::SysColor tl, gfx::SysColor br) {
        painter.fill({l, t, r - 1, t + 1}, tl);
        painter.fill({l, t, l + 1, b - 1}, tl);
        // Bottom and right lines run the full length after the top and left ones, which stop one
        // short, so the bottom-right colour owns both far corners.
        painter.fill({l, b - 1, r, b}, br);
        painter.fill({r - 1, t, r, b}, br);
    };
    bevel(left, top, right, bottom, outerTopLeft, outerBottomRight);
    if (right - left >= 4 && bottom - top >= 4) {
        bevel(left + 1, top + 1, right - 1, bottom - 1, innerTopLeft, innerBottomRight);
    }
}

void GTDrawHelper::DrawMarker(gfx::Painter& painter, int x, int y, Direction direction, int size,
                              gfx::SysColor pen, gfx::SysColor fill) {
    // Size 7 gives half 3: an Up marker with its tip at (10, 20) has its base from (7, 26) to (13,
    // 26).
    const int half = size / 2;
    gfx::Point a{x, y}, b, c;
    switch (direction) {
    case Direction::Up: // tip at the top, base below it
        b = {x - half, y + size - 1};
        c = {x + half, y + size - 1};
        break;
    case Direction::Down:
        b = {x - half, y - size + 1};
        c = {x + half, y - size + 1};
        break;
    case Direction::Left:
        b = {x + size - 1, y - half};
        c = {x + size - 1, y + half};
        break;
    case Direction::Right:
        b = {x - size + 1, y - half};
        c = {x - size + 1, y + half};
        break;
    }
    painter.triangle(a, b, c, fill, pen);
}

} // namespace lumetta
