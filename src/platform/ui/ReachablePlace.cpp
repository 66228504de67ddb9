#include "platform/ui/ReachablePlace.h"

#include <algorithm>

namespace lumetta::ui {

gfx::Point reachablePlace(const gfx::Rect& window, const gfx::Rect& workArea) {
    if (workArea.empty()) {
        return window.topLeft();
    }
    const int band = std::min(window.height(), kReachableBand);
    const int keep = std::min(window.width(), kReachableWidth);
    // A work area lower than the band: the top edge wins, the band's grip comes first.
    const int y = std::max(workArea.top, std::min(window.top, workArea.bottom - band));
    const int x = std::max(workArea.left - window.width() + keep,
                           std::min(window.left, workArea.right - keep));
    return {x, y};
}

} // namespace lumetta::ui
