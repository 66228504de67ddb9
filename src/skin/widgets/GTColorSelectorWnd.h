#pragma once

#include "platform/gfx/Surface.h"
#include "platform/ui/Window.h"
#include "skin/widgets/GTDrawHelper.h"

namespace lumetta {

// The two-dimensional colour field: a fixed component z (set by the linked slider) and a point
// (x, y) picked with the mouse, x growing to the right and y upward. Every change is sent as
// WM_COLOR_CHANGED to the linked slider, the linked well and then the parent.
class GTColorSelectorWnd : public ui::Window {
public:
    static constexpr int kControlId = 2000;
    static constexpr int kInset = 3;

    ~GTColorSelectorWnd() override;

    // Mode 0 (red), x = y = z = 0, ranges 255.
    bool Create(const gfx::Rect& rect, ui::Window& parent, int id = kControlId);
    // x = y = z = 0, then repaints.
    void SetMode(int mode, int xRange, int yRange);
    // Takes x, y and z from the colour in the current mode, repaints and notifies.
    void SetColor(gfx::SysColor color);
    void SetPoint(int x, int y);
    void SetKeyboardEnabled(bool enabled) { keyboard_ = enabled; }
    void LinkSlider(ui::Window* slider);
    void LinkWell(ui::Window* well);

    int Mode() const { return mode_; }
    int X() const { return x_; }
    int Y() const { return y_; }
    int Z() const { return z_; }
    int XRange() const { return xRange_; }
    int YRange() const { return yRange_; }
    gfx::SysColor Color() const { return color_; }
    bool Dragging() const { return dragging_; }
    // The field: the client area inset on every side.
    gfx::Rect Field() const { return clientRect().inflated(-kInset, -kInset); }
    // The centre of the marker for the current point.
    gfx::Point MarkerCentre() const;

    ui::Cursor cursorAt(gfx::Point p) const override;

protected:
    ui::LResult windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) override;
    void paint(gfx::Painter& painter) override;
    void onButtonDown(ui::MouseButton button, gfx::Point p, unsigned keys) override;
    void onMouseMove(gfx::Point p, unsigned keys) override;
    void onButtonUp(ui::MouseButton button, gfx::Point p, unsigned keys) override;
    void onCaptureChanged(ui::WindowHandle taker) override;
    void onKeyDown(int key, bool repeat) override;
    void onSize(gfx::Size size) override;

private:
    void RecomputeColor();
    ui::LResult Notify();
    bool MoveTo(int x, int y);
    void Track(gfx::Point p);
    void RebuildGradient();

    int mode_ = 0;
    int x_ = 0, y_ = 0, z_ = 0;
    int xRange_ = 255, yRange_ = 255;
    gfx::SysColor color_ = 0;
    bool keyboard_ = false;
    bool dragging_ = false;
    ui::WindowHandle slider_;
    ui::WindowHandle well_;
    gfx::Surface gradient_;
    bool gradientStale_ = true;
    GTDrawHelper draw_;
};

} // namespace lumetta
