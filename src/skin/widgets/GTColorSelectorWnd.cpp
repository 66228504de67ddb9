/*
 * The two-dimensional colour field. It paints a gradient of the colours at every (x, y) for the
 * current fixed component z, with a circle marking the picked point. Drags, keys and SetPoint move
 * the point through MoveTo, which clamps it, repaints only the old and new marker areas and
 * recomputes color_. Notify then sends WM_COLOR_CHANGED to the linked slider, the linked well and
 * the parent. A WM_COLOR_CHANGED from the linked slider sets z and marks the gradient stale.
 * SetColor sets all three coordinates from a colour.
 */
#include "skin/widgets/GTColorSelectorWnd.h"

#include "platform/display/Key.h"
#include "platform/gfx/Painter.h"
#include "skin/widgets/ColorNotify.h"
#include "skin/widgets/ColorPickerMode.h"
#include "skin/widgets/GTColorSliderWnd.h"
#include "skin/widgets/WidgetMessages.h"

#include <algorithm>

namespace lumetta {

namespace {

// ceil(a / b) for b > 0, also for negative a.
int ceilDiv(long long a, long long b) {
    // Examples: a = 7, b = 2 gives 8 / 2 = 4, and a = -7 gives -(7 / 2) = -3, which is ceil(-3.5).
    return int(a >= 0 ? (a + b - 1) / b : -((-a) / b));
}

} // namespace

// Keyboard input is off until the page asks for it.
GTColorSelectorWnd::GTColorSelectorWnd() : GTColorPickerWnd(false) {}

GTColorSelectorWnd::~GTColorSelectorWnd() {
    destroyWindow();
}

bool GTColorSelectorWnd::Create(const gfx::Rect& rect, ui::Window& parent, int id) {
    // Defaults before creation: red mode, 0..255 axes, the origin; the colour is computed once the
    // window exists.
    mode_ = pickermode::Red;
    x_ = y_ = z_ = 0;
    xRange_ = yRange_ = 255;
    if (!CreatePicker(rect, parent, id, true)) {
        return false;
    }
    RecomputeColor();
    return true;
}

void GTColorSelectorWnd::SetMode(int mode, int xRange, int yRange) {
    mode_ = mode & pickermode::Mask;
    // The ranges are kept at least 1, so MarkerCentre and scaleTo never divide by zero.
    xRange_ = std::max(1, xRange);
    yRange_ = std::max(1, yRange);
    // The point is reset because its coordinates mean other components in the new mode.
    x_ = y_ = z_ = 0;
    MarkGradientStale();
    RecomputeColor();
    invalidate();
}

void GTColorSelectorWnd::SetColor(gfx::SysColor color) {
    const PickerPoint point = PickerPointOf(mode_, color, xRange_, yRange_);
    const PickerRange fixed = FixedRange(mode_);
    // z is clamped to the mode's range. Only a change of z alters the gradient, so x and y alone
    // never rebuild it.
    const int z = std::clamp(point.z, fixed.min, fixed.max);
    if (z != z_) {
        MarkGradientStale();
    }
    z_ = z;
    x_ = std::clamp(point.x, 0, xRange_);
    y_ = std::clamp(point.y, 0, yRange_);
    RecomputeColor();
    invalidate();
    // SetColor notifies even when nothing changed.
    Notify();
}

void GTColorSelectorWnd::SetPoint(int x, int y) {
    if (MoveTo(x, y)) {
        Notify();
    }
}

void GTColorSelectorWnd::LinkSlider(ui::Window* slider) {
    // Handles are kept, and each Notify looks them up again.
    slider_ = slider ? slider->handle() : ui::WindowHandle{};
}

void GTColorSelectorWnd::LinkWell(ui::Window* well) {
    well_ = well ? well->handle() : ui::WindowHandle{};
}

void GTColorSelectorWnd::RecomputeColor() {
    color_ = PickerColor(mode_, z_, x_, y_, xRange_, yRange_);
}

ui::LResult GTColorSelectorWnd::Notify() {
    // With id 0 nobody is told, not even the links.
    if (id() == 0) {
        return 0;
    }
    // The note lives on the stack, so it is valid only for the sends below.
    ColorNotify note{handle(), id(), color_};
    const auto lParam = reinterpret_cast<ui::LParam>(&note);
    for (ui::WindowHandle link : {slider_, well_}) {
        if (ui::Window* w = ui::Window::fromHandle(link)) {
            w->send(WM_COLOR_CHANGED, ui::WParam(id()), lParam);
        }
    }
    // The parent's answer is returned; the links' answers are dropped.
    if (ui::Window* owner = parent()) {
        return owner->send(WM_COLOR_CHANGED, ui::WParam(id()), lParam);
    }
    return 0;
}

bool GTColorSelectorWnd::MoveTo(int x, int y) {
    x = std::clamp(x, 0, xRange_);
    y = std::clamp(y, 0, yRange_);
    // An unchanged point repaints nothing and reports no change.
    if (x == x_ && y == y_) {
        return false;
    }
    // Only the marker moves: repaint the old and the new marker squares.
    const gfx::Point before = MarkerCentre();
    x_ = x;
    y_ = y;
    const gfx::Point after = MarkerCentre();
    // The squares from c - 6 to c + 8 cover the marker circle (c - 5 to c + 6) with a margin.
    invalidate(gfx::Rect{before.x - 6, before.y - 6, before.x + 8, before.y + 8});
    invalidate(gfx::Rect{after.x - 6, after.y - 6, after.x + 8, after.y + 8});
    RecomputeColor();
    return true;
}

gfx::Point GTColorSelectorWnd::MarkerCentre() const {
    const gfx::Rect f = Field();
    // On the pixel a pick of (x, y) comes from.
    const int spanX = std::max(0, f.width() - 1), spanY = std::max(0, f.height() - 1);
    // With a 256-pixel field (span 255) and xRange 255, x maps one to one onto columns. y counts
    // up from the bottom row, so yRange is the top row.
    return {f.left + int((long long)spanX * x_ / xRange_),
            f.bottom - 1 - int((long long)spanY * y_ / yRange_)};
}

ui::Cursor GTColorSelectorWnd::cursorAt(gfx::Point p) const {
    // The cross stays while dragging, even outside the field.
    return Dragging() || Field().contains(p) ? ui::Cursor::Cross : ui::Cursor::Arrow;
}

void GTColorSelectorWnd::RebuildGradient() {
    const gfx::Rect f = Field();
    // The surface is at least 1 x 1, even for an empty field.
    gradient_ = gfx::Surface(std::max(1, f.width()), std::max(1, f.height()));
    const int w = f.width(), h = f.height();
    if (w <= 0 || h <= 0) {
        return;
    }
    const int wd = std::max(1, w - 1), hd = std::max(1, h - 1);
    for (int row = 0; row < h; ++row) {
        // Row 0 is the top and shows y = yRange. For h = 101 and yRange 1000, row 50 gives 50 *
        // 1000 / 100 = 500.
        const int y = int((long long)(h - 1 - row) * yRange_ / hd);
        std::span<gfx::Pixel> out = gradient_.row(row);
        for (int col = 0; col < w; ++col) {
            const int x = int((long long)col * xRange_ / wd);
            out[std::size_t(col)] =
                gfx::pixelFromSysColor(PickerColor(mode_, z_, x, y, xRange_, yRange_));
        }
    }
}

void GTColorSelectorWnd::paint(gfx::Painter& painter) {
    const gfx::Rect f = Field();
    // The frame is the client area inset by one pixel; the gradient starts at the field's
    // top-left.
    PaintGradient(painter, clientRect().inflated(-1, -1), f.topLeft());
    const gfx::Point c = MarkerCentre();
    // Black marker on bright colours (any channel at 128 or more), white otherwise.
    const int brightest =
        std::max({gfx::sysRed(color_), gfx::sysGreen(color_), gfx::sysBlue(color_)});
    gfx::PainterSave keep(painter);
    // Clipping keeps a marker near the edge off the frame; keep restores the clip at scope end.
    painter.clip(f);
    painter.ellipse({c.x - 5, c.y - 5, c.x + 6, c.y + 6}, std::nullopt,
                    brightest >= 128 ? gfx::SysColor(0x000000) : gfx::SysColor(0xFFFFFF));
}

void GTColorSelectorWnd::Track(gfx::Point p) {
    const gfx::Rect f = Field();
    if (f.width() <= 0 || f.height() <= 0) {
        return;
    }
    // The field's first and last pixels are the ends of each range, as the gradient shows
    // them, so every corner and edge gives its pure colour.
    const int spanX = std::max(1, f.width() - 1), spanY = std::max(1, f.height() - 1);
    // Rounding up undoes MarkerCentre's truncation. With span 100 and xRange 255, pixel 50 gives
    // ceil(12750 / 100) = 128, and MarkerCentre maps 128 back to 100 * 128 / 255 = 50. Pixels
    // outside the field give out-of-range values, which MoveTo clamps.
    const int x = ceilDiv((long long)(p.x - f.left) * xRange_, spanX);
    const int y = ceilDiv((long long)(f.bottom - 1 - p.y) * yRange_, spanY);
    if (MoveTo(x, y)) {
        Notify();
    }
}

bool GTColorSelectorWnd::StartsDrag(ui::MouseButton button, gfx::Point p) const {
    // The same buttons start and end a drag, and a drag starts only inside the field.
    return EndsDrag(button) && Field().contains(p);
}

bool GTColorSelectorWnd::EndsDrag(ui::MouseButton button) const {
    return button == ui::MouseButton::Left || button == ui::MouseButton::Middle;
}

void GTColorSelectorWnd::onKeyDown(int key, bool) {
    // Keys are ignored unless enabled, and while dragging.
    if (!KeyboardEnabled() || Dragging()) {
        return;
    }
    namespace k = display::key;
    int x = x_, y = y_;
    switch (key) {
    // Page up goes to the top-right corner, page down to the bottom-right, End to the bottom-left
    // and Home to the top-left. Up raises y because y grows upward.
    case k::Prior:
        x = xRange_, y = yRange_;
        break;
    case k::Next:
        x = xRange_, y = 0;
        break;
    case k::End:
        x = 0, y = 0;
        break;
    case k::Home:
        x = 0, y = yRange_;
        break;
    case k::Left:
        --x;
        break;
    case k::Right:
        ++x;
        break;
    case k::Up:
        ++y;
        break;
    case k::Down:
        --y;
        break;
    default:
        // Other keys change nothing.
        return;
    }
    if (MoveTo(x, y)) {
        Notify();
    }
}

ui::LResult GTColorSelectorWnd::windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) {
    if (id != WM_COLOR_CHANGED) {
        return ui::Window::windowProc(id, wParam, lParam);
    }
    const auto* note = reinterpret_cast<const ColorNotify*>(lParam);
    // Only notes from the linked slider are taken.
    if (!note || !slider_ || note->sender != slider_) {
        return 0;
    }
    const auto* slider = dynamic_cast<GTColorSliderWnd*>(ui::Window::fromHandle(slider_));
    // The slider's value travels in the colour field. A reversed slider counts down, so Max 3599
    // with value 599 gives z = 3000.
    int z = int(note->color);
    if (slider && slider->Reversed()) {
        z = slider->Max() - z;
    }
    const PickerRange fixed = FixedRange(mode_);
    // An out-of-range value leaves z unchanged and nobody is told.
    if (z < fixed.min || z > fixed.max) {
        return 0;
    }
    if (z != z_) {
        MarkGradientStale();
    }
    z_ = z;
    RecomputeColor();
    // The parent's answer goes back to the slider.
    const ui::LResult answer = Notify();
    invalidate();
    return answer;
}

} // namespace lumetta
