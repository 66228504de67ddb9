#pragma once

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Surface.h"

#include <filesystem>

namespace lumetta {

// The row looks of a list whose rows carry a check box, fitted to a list area of any size: the
// skin draws them once, in "CheckR.jpg" (unchecked) and "Checked.jpg" (checked), for the LED
// page's list. Every row of the area takes the pictures' first row; the check-box column (the
// first `checkWidth` pixels) is kept as drawn and the rest of the row is stretched to the area's
// width, so a wider list keeps its boxes square.
struct CheckListLooks {
    gfx::Surface unchecked;
    gfx::Surface checked;

    // Both looks, or neither when a picture is missing or a size is not positive.
    static CheckListLooks load(const std::filesystem::path& folder, gfx::Size area, int rowHeight,
                               int checkWidth);
    bool empty() const { return unchecked.empty() || checked.empty(); }
};

// One look: `picture`'s first row of `rowHeight` pixels repeated down an `area`, its check-box
// column kept and the rest stretched across. Empty when the picture is.
gfx::Surface fitCheckRows(const gfx::Surface& picture, gfx::Size area, int rowHeight,
                          int checkWidth);

} // namespace lumetta
