#pragma once

#include "platform/gfx/Surface.h"
#include "platform/ui/Window.h"
#include "skin/widgets/GTDrawHelper.h"

namespace lumetta {

// What the colour selector and the component slider share: a gradient picture made again only
// when it goes stale, painted inside a sunken frame on the button face, and a drag that takes
// the focus and the mouse at a press in the control's active area, follows every move and
// notifies once more at the release.
class GTColorPickerWnd : public ui::Window {
public:
    void SetKeyboardEnabled(bool enabled) { keyboard_ = enabled; }
    bool KeyboardEnabled() const { return keyboard_; }
    bool Dragging() const { return dragging_; }

protected:
    explicit GTColorPickerWnd(bool keyboard) : keyboard_(keyboard) {}

    // A child of parent at rect with the control id.
    bool CreatePicker(const gfx::Rect& rect, ui::Window& parent, int id, bool visible);

    // Where a press starts a drag, and with which buttons.
    virtual bool StartsDrag(ui::MouseButton button, gfx::Point p) const = 0;
    virtual bool EndsDrag(ui::MouseButton button) const = 0;
    // Takes the value under the pointer, notifying when it changed.
    virtual void Track(gfx::Point p) = 0;
    virtual void NotifyChange() = 0;
    virtual void RebuildGradient() = 0;

    void MarkGradientStale() { gradientStale_ = true; }
    // Face, the sunken frame and the (fresh) gradient at its place.
    void PaintGradient(gfx::Painter& painter, const gfx::Rect& frame, gfx::Point at);

    void onButtonDown(ui::MouseButton button, gfx::Point p, unsigned keys) override;
    void onMouseMove(gfx::Point p, unsigned keys) override;
    void onButtonUp(ui::MouseButton button, gfx::Point p, unsigned keys) override;
    void onCaptureChanged(ui::WindowHandle taker) override;
    void onSize(gfx::Size size) override;

    gfx::Surface gradient_;
    GTDrawHelper draw_;

private:
    bool keyboard_;
    bool dragging_ = false;
    bool gradientStale_ = true;
};

} // namespace lumetta
