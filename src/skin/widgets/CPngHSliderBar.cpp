/*
 * Draws a skinned horizontal slider from track and thumb pictures and turns presses and drags into
 * positions posted to the parent, which moves the thumb back through SetPos. ThumbPos maps pos_ to
 * the thumb's left edge over TrackLength, and PosFromPoint maps a pointer back to a position with
 * the same single-precision step. The button, move and capture handlers keep the mouse capture,
 * dragging_ and hover_ in step, and each setter repaints.
 */
#include "skin/widgets/CPngHSliderBar.h"

#include "platform/gfx/Painter.h"
#include "platform/ui/Desktop.h"
#include "skin/widgets/WidgetMessages.h"

#include <algorithm>
#include <cmath>

namespace lumetta {

namespace {

constexpr gfx::SysColor kGuideColor = 0x00009B;

} // namespace

CPngHSliderBar::~CPngHSliderBar() {
    destroyWindow();
}

bool CPngHSliderBar::Create(ui::Window& parent, const gfx::Rect& rect, int id) {
    ui::CreateParams params;
    params.parent = &parent;
    params.rect = rect;
    params.id = id;
    params.visible = true;
    // Create resets the range and position, so SetRange and SetPos must come after it.
    min_ = 0;
    max_ = 10;
    pos_ = 0;
    return create(params);
}

void CPngHSliderBar::SetPos(int pos) {
    // A value from outside (a damaged profile's speed of 7) would put the thumb past the track.
    pos_ = std::clamp(pos, std::min(min_, max_), std::max(min_, max_));
    invalidate();
}

void CPngHSliderBar::SetRange(int min, int max) {
    if (min != min_ || max != max_) {
        min_ = min;
        max_ = max;
        invalidate();
    }
    // Runs even when the range is unchanged, so a narrower range pulls the position in: pos 8
    // followed by SetRange(0, 5) leaves 5.
    const int clamped = std::clamp(pos_, std::min(min_, max_), std::max(min_, max_));
    if (clamped != pos_) {
        pos_ = clamped;
        invalidate();
    }
}

void CPngHSliderBar::SetThumbs(gfx::Surface normal, gfx::Surface second, gfx::Surface hot) {
    thumbNormal_ = std::move(normal);
    thumbSecond_ = std::move(second);
    thumbHot_ = std::move(hot);
    invalidate();
}

void CPngHSliderBar::SetTracks(gfx::Surface normal, gfx::Surface filled, gfx::Surface disabled) {
    trackNormal_ = std::move(normal);
    trackFilled_ = std::move(filled);
    trackDisabled_ = std::move(disabled);
    invalidate();
}

void CPngHSliderBar::SetThumbTopAligned(bool top) {
    thumbTopAligned_ = top;
    invalidate();
}

void CPngHSliderBar::SetGuideLine(bool on, int thickness) {
    guideLine_ = on;
    guideThickness_ = thickness;
    invalidate();
}

int CPngHSliderBar::TrackLength() const {
    // Negative when the thumb is wider than the control.
    return size().width - ThumbWidth();
}

gfx::Point CPngHSliderBar::ThumbPos() const {
    int x = 0;
    if (max_ != min_) {
        // In single precision, so that thumbs land on the same pixels as they always have.
        const float step = float(TrackLength()) / float(max_ - min_);
        // Example: width 110 and a 10-pixel thumb give a track of 100; range 0..10 gives a step of
        // 10, so pos 3 puts the left edge at 30. With min equal to max the thumb stays at 0.
        x = int(step * float(pos_ - min_));
    }
    return {x, thumbTopAligned_ ? 0 : size().height - ThumbHeight()};
}

gfx::Rect CPngHSliderBar::ThumbRect() const {
    const gfx::Point at = ThumbPos();
    return gfx::Rect::fromSize(at.x, at.y, ThumbWidth(), ThumbHeight());
}

int CPngHSliderBar::PosFromPoint(gfx::Point p) const {
    // The pointer stands for the thumb's centre, so d is where the thumb's left edge would go.
    const int half = ThumbWidth() / 2;
    // Example: thumb 10 (half 5), track 100, range 0..10, step 10. A pointer at 38 gives d 33, so
    // floor(3.3 + 0.5) = 3; a pointer at 8 gives d 3, under half, so the minimum.
    const int d = p.x - half;
    const int length = TrackLength();
    // Checked first, so a point past the end gives the maximum even when the track or range is
    // empty.
    if (d > length) {
        return max_;
    }
    if (d <= 0 || max_ <= min_ || length <= 0) {
        return min_;
    }
    const float step = float(length) / float(max_ - min_);
    // Presses closer than half a thumb to the track's start give the minimum, as they always
    // have, where that hides no value; with steps much narrower than the thumb (0..255 on a
    // short track) it would hide the low values, and the thumb's centre alone decides there.
    const bool cutHidesValues = std::floor(float(half) / step + 0.5f) > 1.0f;
    if (d < half && !cutHidesValues) {
        return min_;
    }
    const int steps = int(std::floor(float(d) / step + 0.5f));
    // Rounding near the end could step past the range, so the result is held to max_.
    return std::min(min_ + steps, max_);
}

void CPngHSliderBar::paint(gfx::Painter& painter) {
    const int width = size().width;
    // A disabled slider without its own disabled track keeps the normal and filled tracks; the
    // thumb is hidden either way.
    if (isEnabled() || trackDisabled_.empty()) {
        painter.copy(trackNormal_, {0, 0});
        const gfx::Point thumb = ThumbPos();
        // The filled track reaches the thumb's centre: a thumb at 30 that is 10 wide fills 35
        // pixels, never beyond the control.
        const int filled = std::clamp(thumb.x + ThumbWidth() / 2, 0, width);
        painter.copy(trackFilled_, {0, 0, filled, trackFilled_.height()}, {0, 0});
        if (guideLine_) {
            const int centre = size().height / 2 + 3;
            // Example: height 20 and thickness 2 give a centre of 13 and a top of 12, so rows 12
            // and 13 are filled.
            const int top = centre - guideThickness_ / 2;
            painter.fill({0, top, width, top + guideThickness_}, kGuideColor);
        }
    } else {
        painter.copy(trackDisabled_, {0, 0});
    }
    if (!isEnabled()) {
        return;
    }
    // The hot picture only while hovering and only when one was given.
    const gfx::Surface& thumb = hover_ && !thumbHot_.empty() ? thumbHot_ : thumbNormal_;
    painter.blend(thumb, ThumbPos());
}

void CPngHSliderBar::SetHover(bool hover) {
    if (hover != hover_) {
        hover_ = hover;
        invalidate();
    }
}

void CPngHSliderBar::PostMoved(int pos) {
    if (ui::Window* owner = parent()) {
        owner->post(WM_SLIDER_MOVED, ui::WParam(pos), ui::LParam(id()));
    }
}

void CPngHSliderBar::onButtonDown(ui::MouseButton button, gfx::Point, unsigned) {
    if (button != ui::MouseButton::Left) {
        return;
    }
    // A press starts a drag without moving the thumb or posting anything; the first move or the
    // release reports the position.
    setFocus();
    dragging_ = true;
    setCapture();
    SetHover(true);
}

void CPngHSliderBar::onMouseMove(gfx::Point p, unsigned keys) {
    const bool over = clientRect().contains(p);
    // The capture is held while the left button is down or the pointer is over the control, so a
    // move that leaves the control still arrives to clear the hover.
    if ((keys & ui::mk::LButton) != 0 || over) {
        if (!hasCapture()) {
            setCapture();
        }
    } else if (hasCapture()) {
        releaseCapture();
    }
    if (dragging_) {
        SetHover(true);
        const int at = PosFromPoint(p);
        // Posts only when the position under the pointer differs from the one shown.
        if (at != pos_) {
            PostMoved(at);
        }
        return;
    }
    SetHover(ThumbRect().contains(p));
}

void CPngHSliderBar::onButtonUp(ui::MouseButton button, gfx::Point p, unsigned) {
    if (button != ui::MouseButton::Left) {
        return;
    }
    dragging_ = false;
    if (hasCapture()) {
        releaseCapture();
    }
    SetHover(ThumbRect().contains(p));
    // Every left release posts, even an unchanged position, so the parent always gets a final
    // value.
    PostMoved(PosFromPoint(p));
}

void CPngHSliderBar::onCaptureChanged(ui::WindowHandle taker) {
    // Taking the capture itself, as onMouseMove does, is not a loss.
    if (taker == handle()) {
        return;
    }
    dragging_ = false;
    const ui::Desktop* desktop = ui::Desktop::current();
    // No point comes with this message, so the hover is worked out from the cursor's screen
    // position; it is false without a desktop or once the window is gone.
    SetHover(desktop && exists() && ThumbRect().contains(screenToClient(desktop->cursorPos())));
}

void CPngHSliderBar::onEnable(bool) {
    // Repaints so that paint switches between the enabled and disabled tracks and shows or hides
    // the thumb.
    invalidate();
}

} // namespace lumetta
