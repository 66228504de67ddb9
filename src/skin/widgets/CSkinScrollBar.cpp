/*
 * Draws a scroll bar from one parts picture laid out as a grid, one column per part and direction
 * and one row per look (0 plain, 1 hot or dragged, 2 pressed), and drives the parent with scroll
 * messages. geometry() turns info_ into arrow, track and thumb spans along the bar, and partAt,
 * paint and the drag code all work from it. A thumb drag keeps its position in info_.trackPos and
 * reports ThumbTrack while moving and ThumbPosition on release. Pressing an arrow, or the track of
 * a vertical bar, sends that part's code once, and on a vertical bar repeats it from two timers
 * until the release or until the thumb reaches the pointer.
 */
#include "skin/widgets/CSkinScrollBar.h"

#include "platform/gfx/Painter.h"
#include "platform/ui/Desktop.h"

#include <algorithm>

namespace lumetta {

namespace {

namespace sc = ui::scroll;

// Grid column of each part: vertical bar, then horizontal bar.
int columnOf(int part, bool vertical) {
    // Columns 0 to 3 serve the vertical bar and 4 to 7 the horizontal one; both page codes and any
    // other code share the track column.
    switch (part) {
    case sc::LineUp:
        return vertical ? 0 : 4;
    case sc::LineDown:
        return vertical ? 1 : 5;
    case ui::ScrollBar::kThumb:
        return vertical ? 2 : 6;
    default: // both track parts
        return vertical ? 3 : 7;
    }
}

} // namespace

CSkinScrollBar::~CSkinScrollBar() {
    destroyWindow();
}

void CSkinScrollBar::SetPartsPicture(const gfx::Surface* picture) {
    parts_ = picture;
    invalidate();
}

void CSkinScrollBar::SetHasArrows(bool arrows) {
    hasArrows_ = arrows;
    invalidate();
}

void CSkinScrollBar::SetFixedThumb(bool fixed) {
    fixedThumb_ = fixed;
    invalidate();
}

void CSkinScrollBar::setScrollInfo(const ui::ScrollInfo& info, bool redraw) {
    // A drag position in progress survives new info from the owner, so its updates during
    // ThumbTrack do not snap the thumb back; otherwise it is reset to -1.
    const int trackPos = info_.trackPos;
    info_ = info;
    // Example: min 0, max 99, page 10 keeps the page within 0..100 and pos within 0..90; a max
    // below min is raised to min.
    info_.max = std::max(info_.min, info_.max);
    info_.page = std::clamp(info_.page, 0, info_.max - info_.min + 1);
    info_.pos = std::clamp(info_.pos, info_.min,
                           std::max(info_.min, info_.max - std::max(info_.page - 1, 0)));
    info_.trackPos = dragging_ ? trackPos : -1;
    if (redraw) {
        invalidate();
    }
}

gfx::Rect CSkinScrollBar::Cell(int part, int look) const {
    const int w = PartWidth(), h = PartHeight();
    return gfx::Rect::fromSize(columnOf(part, vertical()) * w, look * h, w, h);
}

ui::ScrollBar::Geometry CSkinScrollBar::geometry() const {
    Geometry g;
    const int length = Length();
    g.arrow = hasArrows_ ? PartWidth() : 0;
    g.trackLength = std::max(0, length - 2 * g.arrow);
    if (g.trackLength == 0) {
        // A bar too short for two arrows has no track and gives each arrow half the length: 20
        // pixels with 16-pixel arrows gives 10 each.
        g.arrow = length / 2;
    }
    g.trackStart = g.arrow;
    int thumb = 0;
    const int range = info_.max - info_.min + 1;
    if (fixedThumb_) {
        thumb = PartHeight();
    } else if (range > 0) {
        // The thumb is to the track as the page is to the range: page 10 of 100 on a 200-pixel
        // track gives 20; the product is taken in 64 bits.
        thumb = int((long long)info_.page * g.trackLength / range);
    }
    // Tracks of 3 pixels or less show no thumb; longer ones show at least 4 pixels.
    if (g.trackLength <= 3) {
        thumb = 0;
    } else {
        thumb = std::max(thumb, 4);
    }
    thumb = std::min(thumb, g.trackLength);
    // During a drag the thumb follows trackPos, not the owner's position.
    const int at = dragging_ && info_.trackPos >= 0 ? info_.trackPos : info_.pos;
    const int reach = Reach();
    // With nothing to scroll the thumb is centred with no length, so partAt never reports it.
    if (reach == 0) {
        g.thumbStart = g.trackStart + (g.trackLength - thumb) / 2;
        g.thumbLength = 0;
        return g;
    }
    // Example: track start 16, length 200, thumb 20, Reach() 90, min 0, at 45: 16 + 180 * 45 / 90
    // = 106.
    g.thumbStart =
        g.trackStart + int((long long)(g.trackLength - thumb) * (at - info_.min) / reach);
    g.thumbLength = thumb;
    return g;
}

int CSkinScrollBar::partAt(gfx::Point p) const {
    if (!clientRect().contains(p)) {
        return kNoPart;
    }
    const Geometry g = geometry();
    const int a = Along(p);
    // Arrow zones are tested before the thumb, so a thumb never covers them; a track without a
    // thumb splits into page up and page down at thumbStart.
    if (a < g.trackStart) {
        return sc::LineUp;
    }
    if (a >= g.trackStart + g.trackLength) {
        return sc::LineDown;
    }
    if (g.thumbLength > 0 && a >= g.thumbStart && a < g.thumbStart + g.thumbLength) {
        return kThumb;
    }
    return a < g.thumbStart ? sc::PageUp : sc::PageDown;
}

int CSkinScrollBar::LookOf(int part) const {
    const bool track = part == sc::PageUp || part == sc::PageDown;
    // Both track halves count as one part, so they light and press together.
    const auto same = [&](int other) {
        return other == part || (track && (other == sc::PageUp || other == sc::PageDown));
    };
    if (part == kThumb && dragging_) {
        return 1;
    }
    // The pressed look shows only while the pointer is still on the pressed part, and never on the
    // track.
    if (pressedPart_ != -1 && same(pressedPart_) && pointerOnPressed_ && !track) {
        return 2;
    }
    // While any part is pressed no other part lights up.
    if (hoverPart_ != -1 && same(hoverPart_) && pressedPart_ == -1) {
        return 1;
    }
    return 0;
}

void CSkinScrollBar::DrawTiled(gfx::Painter& painter, const gfx::Rect& cell,
                               const gfx::Rect& target) {
    if (cell.empty() || target.empty()) {
        return;
    }
    // The clip trims the last tile at the target's end and is restored when keep goes out of
    // scope.
    gfx::PainterSave keep(painter);
    painter.clip(target);
    if (vertical()) {
        for (int y = target.top; y < target.bottom; y += cell.height()) {
            painter.stretch(*parts_, cell, {target.left, y, target.right, y + cell.height()});
        }
    } else {
        for (int x = target.left; x < target.right; x += cell.width()) {
            painter.stretch(*parts_, cell, {x, target.top, x + cell.width(), target.bottom});
        }
    }
}

void CSkinScrollBar::paint(gfx::Painter& painter) {
    // Without a picture or with empty cells the bar draws nothing.
    if (!parts_ || PartWidth() == 0 || PartHeight() == 0) {
        return;
    }
    const Geometry g = geometry();
    // Each part is stretched across the bar's full thickness.
    const int thick = vertical() ? size().width : size().height;
    const auto span = [&](int start, int length) {
        return vertical() ? gfx::Rect::fromSize(0, start, thick, length)
                          : gfx::Rect::fromSize(start, 0, length, thick);
    };
    if (g.arrow > 0) {
        painter.stretch(*parts_, Cell(sc::LineUp, LookOf(sc::LineUp)), span(0, g.arrow));
        painter.stretch(*parts_, Cell(sc::LineDown, LookOf(sc::LineDown)),
                        span(Length() - g.arrow, g.arrow));
    }
    // Both track halves share one cell and one look.
    const gfx::Rect trackCell = Cell(sc::PageUp, LookOf(sc::PageUp));
    DrawTiled(painter, trackCell, span(g.trackStart, g.thumbStart - g.trackStart));
    const int afterThumb = g.thumbStart + g.thumbLength;
    DrawTiled(painter, trackCell, span(afterThumb, g.trackStart + g.trackLength - afterThumb));
    if (g.thumbLength <= 0) {
        DrawTiled(painter, trackCell, span(g.thumbStart, 0));
        return;
    }
    // The thumb: two-pixel caps from the cell's ends, the middle tiled from the rest.
    const gfx::Rect c = Cell(kThumb, LookOf(kThumb));
    // Caps shrink to half a short thumb, so 3 pixels gives 1-pixel caps; the middle always tiles
    // from the cell less two pixels at each end.
    const int cap = std::min(2, g.thumbLength / 2);
    if (vertical()) {
        painter.stretch(*parts_, {c.left, c.top, c.right, c.top + cap}, span(g.thumbStart, cap));
        painter.stretch(*parts_, {c.left, c.bottom - cap, c.right, c.bottom},
                        span(afterThumb - cap, cap));
        DrawTiled(painter, {c.left, c.top + 2, c.right, c.bottom - 2},
                  span(g.thumbStart + cap, g.thumbLength - 2 * cap));
    } else {
        painter.stretch(*parts_, {c.left, c.top, c.left + cap, c.bottom}, span(g.thumbStart, cap));
        painter.stretch(*parts_, {c.right - cap, c.top, c.right, c.bottom},
                        span(afterThumb - cap, cap));
        DrawTiled(painter, {c.left + 2, c.top, c.right - 2, c.bottom},
                  span(g.thumbStart + cap, g.thumbLength - 2 * cap));
    }
}

void CSkinScrollBar::Send(int code, int position) {
    if (ui::Window* owner = parent()) {
        owner->send(vertical() ? ui::msg::VScroll : ui::msg::HScroll,
                    ui::makeWParam(code, position), ui::handleParam(handle()));
    }
}

void CSkinScrollBar::onButtonDown(ui::MouseButton button, gfx::Point p, unsigned) {
    if (button != ui::MouseButton::Left) {
        return;
    }
    const int part = partAt(p);
    if (part == kNoPart) {
        return;
    }
    // The capture brings moves and the release even when the pointer leaves the bar.
    setCapture();
    lastPoint_ = p;
    if (part == kThumb) {
        dragging_ = true;
        // The drag is measured from the press point and the position at the press, not from the
        // thumb's edge.
        dragAnchor_ = Along(p);
        dragStartPos_ = info_.pos;
        info_.trackPos = info_.pos;
        invalidate();
        return;
    }
    const bool arrow = part == sc::LineUp || part == sc::LineDown;
    // On a horizontal bar a track press only takes the capture and sends nothing.
    if (!vertical() && !arrow) {
        return;
    }
    pressedPart_ = part;
    pointerOnPressed_ = true;
    invalidate();
    Send(part);
    if (vertical()) {
        // The first repeat waits 500 ms; onTimer then switches to a repeat every 100 ms.
        setTimer(kFirstRepeatTimer, std::chrono::milliseconds(500));
    }
}

bool CSkinScrollBar::RepeatShouldStop() const {
    switch (pressedPart_) {
    case sc::LineUp:
        return info_.pos <= info_.min;
    case sc::LineDown:
        // The last position the bar can take with its page shown.
        return info_.pos >= std::max(info_.min, info_.max - std::max(info_.page - 1, 0));
    case sc::PageUp:
    case sc::PageDown: {
        // The track stops once the thumb has reached the pointer. A page may move the thumb
        // by more than its own length, over the pointer: paging down stops once the thumb's
        // end is past the pointer, paging up once its start is.
        const Geometry g = geometry();
        const int a = Along(lastPoint_);
        if (pressedPart_ == sc::PageDown) {
            // A thumb with no length is treated as one pixel long.
            return g.thumbStart + std::max(g.thumbLength, 1) > a;
        }
        return g.thumbStart <= a;
    }
    default:
        return false;
    }
}

void CSkinScrollBar::onTimer(ui::TimerId id) {
    if (id == kFirstRepeatTimer) {
        // After the first delay the steady timer starts, and this tick still sends below.
        killTimer(kFirstRepeatTimer);
        setTimer(kRepeatTimer, std::chrono::milliseconds(100));
    } else if (id != kRepeatTimer) {
        ui::ScrollBar::onTimer(id);
        return;
    }
    // With nothing pressed the timers stop themselves.
    if (pressedPart_ == -1) {
        StopRepeat();
        return;
    }
    // The timers keep running while the pointer is off the pressed part, so sending resumes when
    // it comes back.
    if (!pointerOnPressed_ || RepeatShouldStop()) {
        return;
    }
    Send(pressedPart_);
}

void CSkinScrollBar::StopRepeat() {
    killTimer(kFirstRepeatTimer);
    killTimer(kRepeatTimer);
}

void CSkinScrollBar::onMouseMove(gfx::Point p, unsigned) {
    lastPoint_ = p;
    if (dragging_) {
        const Geometry g = geometry();
        const int room = g.trackLength - g.thumbLength;
        const int moved = Along(p) - dragAnchor_;
        // Example: room 180, Reach() 90, a move of 40 pixels adds 40 * 90 / 180 = 20 to the start
        // position.
        int next = dragStartPos_ + (room > 0 ? int((long long)moved * Reach() / room) : 0);
        next = std::clamp(next, info_.min, std::max(info_.min, Reach()));
        // ThumbTrack goes out only when the position changes.
        if (next != info_.trackPos) {
            info_.trackPos = next;
            invalidate();
            Send(ui::scroll::ThumbTrack, next);
        }
        return;
    }
    if (pressedPart_ != -1) {
        const int under = partAt(p);
        const bool track = pressedPart_ == sc::PageUp || pressedPart_ == sc::PageDown;
        const bool on =
            track ? (under == sc::PageUp || under == sc::PageDown) : under == pressedPart_;
        if (on != pointerOnPressed_) {
            pointerOnPressed_ = on;
            invalidate();
        }
        return;
    }
    const int under = partAt(p);
    if (under != hoverPart_) {
        hoverPart_ = under;
        invalidate();
    }
    // Asks for onMouseLeave, which clears the hover once the pointer leaves.
    trackMouseLeave();
}

void CSkinScrollBar::onMouseLeave() {
    if (hoverPart_ != -1) {
        hoverPart_ = -1;
        invalidate();
    }
}

void CSkinScrollBar::onButtonUp(ui::MouseButton button, gfx::Point, unsigned) {
    if (button != ui::MouseButton::Left) {
        return;
    }
    // State first: releasing the capture below reports a capture change.
    if (dragging_) {
        dragging_ = false;
        // The dragged position when there is one, else the current position.
        const int at = info_.trackPos >= 0 ? info_.trackPos : info_.pos;
        info_.trackPos = -1;
        invalidate();
        Send(ui::scroll::ThumbPosition, at);
    } else {
        StopRepeat();
        if (pressedPart_ != -1) {
            pressedPart_ = -1;
            invalidate();
        }
    }
    if (hasCapture()) {
        releaseCapture();
    }
}

void CSkinScrollBar::onCaptureChanged(ui::WindowHandle taker) {
    // Taking the capture itself, as onButtonDown does, is not a loss.
    if (taker == handle()) {
        return;
    }
    if (dragging_) {
        dragging_ = false;
        info_.trackPos = -1;
        invalidate();
    }
    // Losing the capture ends any repeat and press without a report to the parent.
    StopRepeat();
    pressedPart_ = -1;
}

} // namespace lumetta
