/*
 * Draws one colour component as a gradient bar with a triangular marker at the current value, and
 * turns left-button drags and navigation keys into new values. SetMode loads a range and steps,
 * OffsetOf maps a value to a pixel along the bar's inner area, and Track maps a pixel back. A
 * changed value goes through Change, which clamps and repaints, and then Notify sends
 * WM_COLOR_CHANGED onward. When the linked selector reports a change, windowProc copies its
 * components and marks the gradient stale so RebuildGradient redraws it.
 */
#include "skin/widgets/GTColorSliderWnd.h"

#include "platform/display/Key.h"
#include "platform/gfx/Painter.h"
#include "skin/widgets/ColorNotify.h"
#include "skin/widgets/ColorPickerMode.h"
#include "skin/widgets/GTColorSelectorWnd.h"
#include "skin/widgets/WidgetMessages.h"

#include <algorithm>
#include <cmath>

namespace lumetta {

// Keyboard input is on from the start.
GTColorSliderWnd::GTColorSliderWnd() : GTColorPickerWnd(true) {}

GTColorSliderWnd::~GTColorSliderWnd() {
    destroyWindow();
}

// Mode and value are set before the window exists, so the first paint already has a range to draw.
bool GTColorSliderWnd::Create(const gfx::Rect& rect, ui::Window& parent, int id, unsigned style) {
    style_ = style;
    SetMode(pickermode::Green);
    value_ = min_;
    return CreatePicker(rect, parent, id, (style & 0x10000000u) != 0);
}

bool GTColorSliderWnd::Reversed() const {
    return (mode_ & pickermode::Reversed) != 0;
}

void GTColorSliderWnd::SetMode(int mode) {
    mode_ = mode;
    const PickerRange range = FixedRange(mode);
    min_ = range.min;
    max_ = range.max;
    line_ = range.line;
    page_ = range.page;
    // With a reversed mode ColorAt draws component max_ − value, so starting at max_ puts the
    // marker where the component is zero.
    value_ = Reversed() ? max_ : min_;
    // In RGB modes only the ranges are reset; the other two components keep whatever windowProc
    // last copied from the selector.
    if (IsRgbMode(mode)) {
        xRange_ = yRange_ = 255;
    } else {
        // Saturation and value fixed just below full, so the bar shows the whole hue circle.
        xRange_ = yRange_ = 1000;
        otherX_ = otherY_ = 999;
    }
    // The gradient depends on mode and ranges, so it is marked stale here rather than rebuilt at
    // once.
    MarkGradientStale();
    invalidate();
}

void GTColorSliderWnd::SetValue(int value) {
    // A range may run downward (min_ > max_), so the bounds are ordered before clamping.
    const int lo = std::min(min_, max_), hi = std::max(min_, max_);
    value = std::clamp(value, lo, hi);
    if (value == value_) {
        return;
    }
    value_ = value;
    invalidate();
}

void GTColorSliderWnd::LinkSelector(ui::Window* selector) {
    // Only the handle is kept; Notify and windowProc look the window up on each use and cope with
    // the lookup giving null.
    selector_ = selector ? selector->handle() : ui::WindowHandle{};
}

gfx::SysColor GTColorSliderWnd::ColorAt(int value) const {
    // Reversed modes mirror the value: with max 255, value 55 draws component 200.
    const int component = Reversed() ? max_ - value : value;
    return PickerColor(mode_, component, otherX_, otherY_, xRange_, yRange_);
}

gfx::Rect GTColorSliderWnd::Bar() const {
    const gfx::Rect c = clientRect();
    // Room bits keep kMarkerSize pixels free at either end so a marker tip at min or max stays
    // inside the window; the marker side always loses kMarkerSize + 1.
    const int start = (style_ & kRoomAtStart) ? kMarkerSize : 0;
    const int end = (style_ & kRoomAtEnd) ? kMarkerSize : 0;
    if (Horizontal()) {
        return {c.left + start, c.top, c.right - end, c.bottom - kMarkerSize - 1};
    }
    return {c.left, c.top + start, c.right - kMarkerSize - 1, c.bottom - end};
}

int GTColorSliderWnd::BarLength() const {
    // The gradient sits 2 pixels inside the bar; one pixel is subtracted so the last pixel stands
    // for max, and the floor of 1 keeps OffsetOf and Track from dividing by zero.
    const gfx::Rect bar = Bar().inflated(-2, -2);
    return std::max(1, (Horizontal() ? bar.width() : bar.height()) - 1);
}

int GTColorSliderWnd::OffsetOf(int value) const {
    if (max_ == min_) {
        return 0;
    }
    // The wide product avoids int overflow; with range 0..255 and length 181, value 128 gives
    // 128·181/255 = 90.
    int offset = int((long long)(value - min_) * BarLength() / (max_ - min_));
    if (style_ & kGradientReversed) {
        offset = BarLength() - offset;
    }
    return offset;
}

void GTColorSliderWnd::RebuildGradient() {
    const gfx::Rect bar = Bar().inflated(-2, -2);
    if (bar.empty()) {
        gradient_ = {};
        return;
    }
    gradient_ = gfx::Surface(bar.width(), bar.height());
    const int length = Horizontal() ? bar.width() : bar.height();
    const int across = Horizontal() ? bar.height() : bar.width();
    const int span = std::max(1, length - 1);
    // Each pixel i stands for min + round(along·range/span): with span 181 and range 255, pixel 90
    // shows value 127.
    for (int i = 0; i < length; ++i) {
        const int along = (style_ & kGradientReversed) ? span - i : i;
        const int value = min_ + int(std::lround(double(along) * (max_ - min_) / span));
        const gfx::Pixel px = gfx::pixelFromSysColor(ColorAt(value));
        for (int j = 0; j < across; ++j) {
            if (Horizontal()) {
                gradient_.row(j)[std::size_t(i)] = px;
            } else {
                gradient_.row(i)[std::size_t(j)] = px;
            }
        }
    }
}

void GTColorSliderWnd::paint(gfx::Painter& painter) {
    const gfx::Rect bar = Bar();
    // The gradient is placed 2 pixels inside the bar, matching the inset used by OffsetOf and
    // Track.
    PaintGradient(painter, bar, {bar.left + 2, bar.top + 2});
    const int at = OffsetOf(value_);
    const gfx::SysColor pen = 0x000000, fill = 0x000000;
    if (Horizontal()) {
        draw_.DrawMarker(painter, bar.left + 2 + at, bar.bottom + 1, GTDrawHelper::Direction::Up,
                         kMarkerSize, pen, fill);
    } else {
        draw_.DrawMarker(painter, bar.right + 1, bar.top + 2 + at, GTDrawHelper::Direction::Left,
                         kMarkerSize, pen, fill);
    }
}

// Same clamp as SetValue, but the result lets callers notify only on a real change.
bool GTColorSliderWnd::Change(int value) {
    const int lo = std::min(min_, max_), hi = std::max(min_, max_);
    value = std::clamp(value, lo, hi);
    if (value == value_) {
        return false;
    }
    value_ = value;
    invalidate();
    return true;
}

void GTColorSliderWnd::Notify() {
    // A window with id 0 sends nothing.
    if (id() == 0) {
        return;
    }
    // The record carries the slider value, not a colour; note is a local, so a receiver may use
    // the pointer only during send.
    ColorNotify note{handle(), id(), gfx::SysColor(value_)};
    ui::Window* target = ui::Window::fromHandle(selector_);
    if (!target) {
        target = parent();
    }
    if (target) {
        target->send(WM_COLOR_CHANGED, ui::WParam(id()), reinterpret_cast<ui::LParam>(&note));
    }
}

// The inverse of OffsetOf, measured from the inner area's start.
void GTColorSliderWnd::Track(gfx::Point p) {
    const gfx::Rect bar = Bar().inflated(-2, -2);
    int along = Horizontal() ? p.x - bar.left : p.y - bar.top;
    if (style_ & kGradientReversed) {
        along = BarLength() - along;
    }
    // Rounded half away from zero.
    const double exact = double(along) / BarLength() * (max_ - min_);
    // Pointer at 90 with length 181 and range 255 gives exact 126.8 → 127, and OffsetOf(127) is 90
    // again, so the marker stays under the pointer; points outside the bar are clamped by Change.
    const int value = min_ + int(exact < 0 ? -std::floor(-exact + 0.5) : std::floor(exact + 0.5));
    if (Change(value)) {
        Notify();
    }
}

bool GTColorSliderWnd::StartsDrag(ui::MouseButton button, gfx::Point p) const {
    // Sharing EndsDrag keeps the starting and ending button the same.
    return EndsDrag(button) && clientRect().contains(p);
}

bool GTColorSliderWnd::EndsDrag(ui::MouseButton button) const {
    return button == ui::MouseButton::Left;
}

void GTColorSliderWnd::onKeyDown(int key, bool) {
    // Keys are ignored during a drag so they cannot fight the pointer.
    if (!KeyboardEnabled() || Dragging()) {
        return;
    }
    namespace k = display::key;
    // The steps point toward max; they turn round when the range runs downward.
    const int sign = min_ <= max_ ? 1 : -1;
    int value = value_;
    // Home and End jump straight to min_ and max_ whichever way the range runs; for range 255..0,
    // Right adds −line, moving toward 0.
    switch (key) {
    case k::Prior:
        value -= sign * page_;
        break;
    case k::Next:
        value += sign * page_;
        break;
    case k::Home:
        value = min_;
        break;
    case k::End:
        value = max_;
        break;
    case k::Left:
    case k::Up:
        value -= sign * line_;
        break;
    case k::Right:
    case k::Down:
        value += sign * line_;
        break;
    default:
        // Other keys return without touching the value.
        return;
    }
    if (Change(value)) {
        Notify();
    }
}

ui::LResult GTColorSliderWnd::windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) {
    if (id != WM_COLOR_CHANGED) {
        return ui::Window::windowProc(id, wParam, lParam);
    }
    const auto* note = reinterpret_cast<const ColorNotify*>(lParam);
    const auto* selector = dynamic_cast<GTColorSelectorWnd*>(ui::Window::fromHandle(selector_));
    // Only records sent by the linked selector are used; anything else is answered with 0.
    if (!note || !selector || note->sender != selector_) {
        return 0;
    }
    if (IsRgbMode(mode_)) {
        otherX_ = selector->X();
        otherY_ = selector->Y();
        xRange_ = selector->XRange();
        yRange_ = selector->YRange();
    }
    MarkGradientStale();
    const int z = selector->Z();
    // The value is set directly rather than through Change, so nothing is sent back to the
    // selector that just reported; reversed modes mirror z as ColorAt does.
    value_ = std::clamp(Reversed() ? max_ - z : z, std::min(min_, max_), std::max(min_, max_));
    invalidate();
    return 0;
}

} // namespace lumetta
