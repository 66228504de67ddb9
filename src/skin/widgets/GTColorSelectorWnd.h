#pragma once

#include "skin/widgets/GTColorPickerWnd.h"

namespace lumetta {

// The two-dimensional colour field: a fixed component z (set by the linked slider) and a point
// (x, y) picked with the mouse, x growing to the right and y upward. Every change is sent as
// WM_COLOR_CHANGED to the linked slider, the linked well and then the parent.
class GTColorSelectorWnd : public GTColorPickerWnd {
public:
    static constexpr int kControlId = 2000;
    static constexpr int kInset = 3;

    GTColorSelectorWnd();
    ~GTColorSelectorWnd() override;

    // Mode 0 (red), x = y = z = 0, ranges 255.
    bool Create(const gfx::Rect& rect, ui::Window& parent, int id = kControlId);
    // x = y = z = 0, then repaints.
    void SetMode(int mode, int xRange, int yRange);
    // Takes x, y and z from the colour in the current mode, repaints and notifies.
    void SetColor(gfx::SysColor color);
    void SetPoint(int x, int y);
    void LinkSlider(ui::Window* slider);
    void LinkWell(ui::Window* well);

    int Mode() const { return mode_; }
    int X() const { return x_; }
    int Y() const { return y_; }
    int Z() const { return z_; }
    int XRange() const { return xRange_; }
    int YRange() const { return yRange_; }
    gfx::SysColor Color() const { return color_; }
    // The field: the client area inset on every side.
    gfx::Rect Field() const { return clientRect().inflated(-kInset, -kInset); }
    // The centre of the marker for the current point.
    gfx::Point MarkerCentre() const;

    ui::Cursor cursorAt(gfx::Point p) const override;

protected:
    ui::LResult windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) override;
    void paint(gfx::Painter& painter) override;
    void onKeyDown(int key, bool repeat) override;
    bool StartsDrag(ui::MouseButton button, gfx::Point p) const override;
    bool EndsDrag(ui::MouseButton button) const override;
    void Track(gfx::Point p) override;
    void NotifyChange() override { Notify(); }
    void RebuildGradient() override;

private:
    void RecomputeColor();
    ui::LResult Notify();
    bool MoveTo(int x, int y);

    int mode_ = 0;
    int x_ = 0, y_ = 0, z_ = 0;
    int xRange_ = 255, yRange_ = 255;
    gfx::SysColor color_ = 0;
    ui::WindowHandle slider_;
    ui::WindowHandle well_;
};

} // namespace lumetta
