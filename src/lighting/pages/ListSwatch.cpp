/*
 * Draws the hue-circle box placed on list rows and records each item's swatch state in its icon
 * fields. placeRowSwatches builds one framed box per visible row from the row's current size;
 * setItemSwatch only stores whether an item shows a swatch and with which colour.
 */
#include "lighting/pages/ListSwatch.h"

#include "platform/gfx/Painter.h"

namespace lumetta {

namespace {

// A fully saturated colour around the hue circle, `hue` 0..1529 (six ramps of 255).
gfx::SysColor hueColor(int hue) {
    // Six segments of 255 steps run red, yellow, green, cyan, blue, magenta and back to red; hue
    // 300 is segment 1 with ramp 45, giving r 210, g 255.
    const int ramp = hue % 255;
    int r = 0, g = 0, b = 0;
    switch (hue / 255) {
    case 0:
        r = 255, g = ramp;
        break;
    case 1:
        r = 255 - ramp, g = 255;
        break;
    case 2:
        g = 255, b = ramp;
        break;
    case 3:
        g = 255 - ramp, b = 255;
        break;
    case 4:
        r = ramp, b = 255;
        break;
    default:
        r = 255, b = 255 - ramp;
        break;
    }
    return gfx::SysColor(r | g << 8 | b << 16);
}

} // namespace

bool setItemSwatch(BMPMENUINFO& item, const ModeSwatch& swatch) {
    const int mask = swatch.hasColor ? 1 : 0;
    // -1 is the fill both for random colour and for no colour; the mask tells them apart.
    const std::int64_t fill = swatch.hasColor && !swatch.random ? std::int64_t(swatch.color) : -1;
    if (item.iconMask == mask && item.iconFill == fill) {
        return false;
    }
    item.iconMask = mask;
    item.iconFill = fill;
    return true;
}

void placeRowSwatches(CBtnMenu& list) {
    for (int i = 0; i < list.VisibleRows(); ++i) {
        CBitmapListBtn* row = list.Row(i);
        if (!row) {
            continue;
        }
        const gfx::Size size = row->size();
        // A row 18 high gets a 10-pixel box, 4 pixels from the right end and 4 from the top.
        const int side = size.height * 5 / 9;
        if (side < 3) {
            continue;
        }
        const int x = size.width - side - size.height / 4;
        const int y = (size.height - side) / 2;
        gfx::Surface box(side, side);
        {
            gfx::Painter painter(box);
            for (int column = 0; column < side; ++column) {
                painter.fill({column, 0, column + 1, side}, hueColor(column * 1530 / side));
            }
            painter.frame(box.bounds(), list.textColor);
        }
        row->SetIcons(&box, &box, box.bounds());
        row->SetIconPosition(x, y);
    }
}

} // namespace lumetta
