#pragma once

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"

namespace lumetta {

namespace gfx {
class Painter;
}

// The drawing shared by the colour picker windows: sunken frames and the triangular markers that
// point at a value.
class GTDrawHelper {
public:
    enum FrameFlags : unsigned { Sunken = 0x0, Raised = 0x1 };
    enum class Direction { Up, Down, Left, Right };

    virtual ~GTDrawHelper() = default;
    // A two-pixel bevel just inside (left, top, right, bottom).
    virtual void DrawFrame(gfx::Painter& painter, int left, int top, int right, int bottom,
                           unsigned flags = Sunken);
    void DrawFrame(gfx::Painter& painter, const gfx::Rect& rect, unsigned flags = Sunken) {
        DrawFrame(painter, rect.left, rect.top, rect.right, rect.bottom, flags);
    }
    // A triangle of `size` pixels whose tip is at (x, y) and points in `direction`.
    virtual void DrawMarker(gfx::Painter& painter, int x, int y, Direction direction, int size,
                            gfx::SysColor pen, gfx::SysColor fill);
};

} // namespace lumetta
