/*
 * Shows one colour as a framed patch on the face colour, and follows WM_COLOR_CHANGED by
 * remembering the sender and taking a colour from it: the selector's current Color() when the
 * sender is a selector, the record's colour field otherwise.
 */
#include "skin/widgets/GTColorWellWnd.h"

#include "platform/gfx/Painter.h"
#include "platform/ui/SystemColors.h"
#include "skin/widgets/ColorNotify.h"
#include "skin/widgets/GTColorSelectorWnd.h"
#include "skin/widgets/WidgetMessages.h"

namespace lumetta {

GTColorWellWnd::~GTColorWellWnd() {
    destroyWindow();
}

bool GTColorWellWnd::Create(const gfx::Rect& rect, ui::Window& parent, int id) {
    ui::CreateParams params;
    params.parent = &parent;
    params.rect = rect;
    params.id = id;
    params.visible = true;
    return create(params);
}

void GTColorWellWnd::SetColor(gfx::SysColor color) {
    // An unchanged colour skips the repaint.
    if (color == color_) {
        return;
    }
    color_ = color;
    invalidate();
}

void GTColorWellWnd::paint(gfx::Painter& painter) {
    painter.fill(clientRect(), ui::syscolor::Face);
    const gfx::Rect patch = clientRect().inflated(-2, -2);
    draw_.DrawFrame(painter, patch);
    // The colour fills the area 2 pixels inside the patch, just within the frame's two-pixel
    // bevel.
    painter.fill(patch.inflated(-2, -2), color_);
}

ui::LResult GTColorWellWnd::windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) {
    if (id != WM_COLOR_CHANGED) {
        return ui::Window::windowProc(id, wParam, lParam);
    }
    const auto* note = reinterpret_cast<const ColorNotify*>(lParam);
    if (!note) {
        return 0;
    }
    // The sender is remembered even when its colour equals the current one.
    mirrored_ = note->sender;
    // A selector's current colour; any other sender carries its colour in the record.
    if (const auto* selector =
            dynamic_cast<GTColorSelectorWnd*>(ui::Window::fromHandle(note->sender))) {
        SetColor(selector->Color());
    } else {
        SetColor(note->color);
    }
    return 0;
}

} // namespace lumetta
