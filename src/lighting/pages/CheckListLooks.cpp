/*
 * Builds check-list row looks for a list of any size from two skin pictures. fitCheckRows paints
 * one look, and load loads both pictures and fits them. If either picture fails or fitting yields
 * nothing, load returns both looks empty.
 */
#include "lighting/pages/CheckListLooks.h"

#include "platform/gfx/Painter.h"
#include "skin/widgets/SkinPictures.h"

#include <algorithm>

namespace lumetta {

// Example: a 200×30 picture, a 300×90 area, rowHeight 30 and checkWidth 25 paint rows at tops 0,
// 30 and 60. Each copies columns 0–25 as drawn and stretches columns 25–200 over 25–300. A last
// row that does not fit is cut to the area's height.
gfx::Surface fitCheckRows(const gfx::Surface& picture, gfx::Size area, int rowHeight,
                          int checkWidth) {
    if (picture.empty() || area.width <= 0 || area.height <= 0 || rowHeight <= 0) {
        return {};
    }
    gfx::Surface fitted(area.width, area.height);
    if (fitted.empty()) {
        return {};
    }
    // The band never reads below the picture, and keep never exceeds either width.
    const int band = std::min(rowHeight, picture.height());
    const int keep = std::clamp(checkWidth, 0, std::min(picture.width(), area.width));
    {
        // Done painting before the surface is handed out.
        gfx::Painter painter(fitted);
        for (int top = 0; top < area.height; top += rowHeight) {
            const int height = std::min(band, area.height - top);
            painter.copy(picture, {0, 0, keep, height}, {0, top});
            // When the check column already covers the picture or the area, there is nothing left
            // to stretch.
            if (keep < picture.width() && keep < area.width) {
                painter.stretch(picture, {keep, 0, picture.width(), height},
                                {keep, top, area.width, top + height});
            }
        }
    }
    return fitted;
}

CheckListLooks CheckListLooks::load(const std::filesystem::path& folder, gfx::Size area,
                                    int rowHeight, int checkWidth) {
    gfx::Surface unchecked, checked;
    // A nonzero result from LoadPictureFile is treated as failure, and the second picture is not
    // loaded then.
    if (LoadPictureFile(folder / "CheckR.jpg", unchecked) != 0 ||
        LoadPictureFile(folder / "Checked.jpg", checked) != 0) {
        return {};
    }
    CheckListLooks looks{fitCheckRows(unchecked, area, rowHeight, checkWidth),
                         fitCheckRows(checked, area, rowHeight, checkWidth)};
    if (looks.empty()) {
        return {};
    }
    return looks;
}

} // namespace lumetta
