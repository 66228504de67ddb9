#pragma once

#include "skin/widgets/GTColorPickerWnd.h"

namespace lumetta {

// The one-dimensional component bar of the colour picker: a gradient of one component (the other
// two taken from the linked selector) with a triangular marker at the value. A change is sent as
// WM_COLOR_CHANGED (the value in the colour field) to the linked selector, or to the parent when
// there is none.
class GTColorSliderWnd : public GTColorPickerWnd {
public:
    static constexpr int kControlId = 2001;
    static constexpr unsigned kHorizontal = 0x8000;
    static constexpr unsigned kGradientReversed = 0x4000;
    static constexpr unsigned kRoomAtStart = 0x2000;
    static constexpr unsigned kRoomAtEnd = 0x1000;
    static constexpr unsigned kDefaultStyle = 0x5001B280;
    static constexpr int kMarkerSize = 7;

    GTColorSliderWnd();
    ~GTColorSliderWnd() override;

    // Horizontal with room for the marker at both ends; a red, green or blue range, value 0.
    bool Create(const gfx::Rect& rect, ui::Window& parent, int id = kControlId,
                unsigned style = kDefaultStyle);
    // Loads the mode's range and steps; value = max when reversed (bit 0x80), else min.
    void SetMode(int mode);
    // Clamps and repaints; no notification.
    void SetValue(int value);
    void LinkSelector(ui::Window* selector);

    int Mode() const { return mode_; }
    bool Reversed() const;
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Value() const { return value_; }
    int LineStep() const { return line_; }
    int PageStep() const { return page_; }
    // The colour drawn at a value.
    gfx::SysColor ColorAt(int value) const;
    // Pixel offset of a value along the bar, from the bar's start.
    int OffsetOf(int value) const;
    // The gradient bar (client coordinates).
    gfx::Rect Bar() const;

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
    bool Horizontal() const { return (style_ & kHorizontal) != 0; }
    int BarLength() const;
    bool Change(int value);
    void Notify();

    unsigned style_ = kDefaultStyle;
    int mode_ = 1;
    int min_ = 0, max_ = 255, value_ = 0;
    int line_ = 1, page_ = 10;
    int otherX_ = 0, otherY_ = 0;
    int xRange_ = 255, yRange_ = 255;
    ui::WindowHandle selector_;
};

} // namespace lumetta
