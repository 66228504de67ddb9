/*
 * Shared plumbing of the colour selector and the component slider. The gradient is rebuilt lazily
 * on the first paint after creation or a resize. A press in the active area takes focus and
 * capture and tracks the pointer. Moves track while dragging. The release tracks once more, drops
 * capture and notifies. Losing capture to another window ends the drag with no notification.
 */
#include "skin/widgets/GTColorPickerWnd.h"

#include "platform/gfx/Painter.h"
#include "platform/ui/SystemColors.h"

namespace lumetta {

bool GTColorPickerWnd::CreatePicker(const gfx::Rect& rect, ui::Window& parent, int id,
                                    bool visible) {
    ui::CreateParams params;
    params.parent = &parent;
    params.rect = rect;
    params.id = id;
    params.visible = visible;
    // Marked stale so the first paint builds the gradient.
    gradientStale_ = true;
    return create(params);
}

void GTColorPickerWnd::PaintGradient(gfx::Painter& painter, const gfx::Rect& frame, gfx::Point at) {
    if (gradientStale_) {
        // Rebuilt only when flagged; other paints reuse the picture.
        gradientStale_ = false;
        RebuildGradient();
    }
    painter.fill(clientRect(), ui::syscolor::Face);
    draw_.DrawFrame(painter, frame);
    painter.copy(gradient_, at);
}

void GTColorPickerWnd::onSize(gfx::Size) {
    gradientStale_ = true;
}

void GTColorPickerWnd::onButtonDown(ui::MouseButton button, gfx::Point p, unsigned) {
    if (!StartsDrag(button, p)) {
        return;
    }
    setFocus();
    setCapture();
    dragging_ = true;
    // Tracking at the press makes a single click pick a value.
    Track(p);
}

void GTColorPickerWnd::onMouseMove(gfx::Point p, unsigned) {
    if (dragging_) {
        Track(p);
    }
}

void GTColorPickerWnd::onButtonUp(ui::MouseButton button, gfx::Point p, unsigned) {
    if (!dragging_ || !EndsDrag(button)) {
        return;
    }
    Track(p);
    dragging_ = false;
    if (hasCapture()) {
        releaseCapture();
    }
    // NotifyChange runs at each release, even when the value did not move.
    NotifyChange();
}

void GTColorPickerWnd::onCaptureChanged(ui::WindowHandle taker) {
    // Capture passing back to this window does not end the drag.
    if (dragging_ && taker != handle()) {
        dragging_ = false;
    }
}

} // namespace lumetta
