/*
 * Implements the scrolling list window of the built-in dialog. setEntries replaces the rows and
 * resets the selection and scroll; paint draws the visible slice starting at top_. A mouse press
 * is mapped to a row with rowAt and reported to the parent as a command with kPicked or kOpened.
 * scrollTo keeps top_ between 0 and the last full page; the wheel and the bar both go through it,
 * and it keeps the bar's position in step. Rows sit inside a one-pixel frame, and the bar, when
 * shown, takes kBarWidth pixels off the right.
 */
#include "platform/filedialogs/FileList.h"

#include "platform/gfx/Painter.h"
#include "platform/ui/ControlFont.h"
#include "platform/ui/SystemColors.h"

#include <algorithm>

namespace lumetta::filedialogs {

namespace {

constexpr int kTextInset = 6;
constexpr int kWheelNotch = 120;
constexpr int kRowsPerNotch = 3;
constexpr gfx::TextFormat kRowFormat = gfx::TextFormat::Left | gfx::TextFormat::VCenter |
                                       gfx::TextFormat::SingleLine | gfx::TextFormat::EndEllipsis |
                                       gfx::TextFormat::NoPrefix;

} // namespace

bool FileList::create(ui::Window& parent, const gfx::Rect& rect, int id) {
    ui::CreateParams params;
    params.parent = &parent;
    params.rect = rect;
    params.id = id;
    params.visible = true;
    setBackground(ui::syscolor::Window);
    setAcceptsDoubleClicks(true);
    if (!ui::Window::create(params)) {
        return false;
    }
    // The bar sits inside the frame on the right, at full height minus the frame. setEntries shows
    // it only when there are more entries than rows.
    bar_.create(*this,
                gfx::Rect::fromSize(rect.width() - kBarWidth - 1, 1, kBarWidth, rect.height() - 2),
                0, ui::ScrollBar::Orientation::Vertical, false);
    return true;
}

void FileList::setEntries(std::vector<FolderEntry> entries) {
    entries_ = std::move(entries);
    selection_ = -1;
    top_ = 0;
    const int rows = visibleRows();
    const bool scrolls = int(entries_.size()) > rows;
    // Range 0 to count - 1 with a page of visibleRows: 30 entries in 8 rows give range 0–29 with a
    // page of 8.
    bar_.setScrollInfo({0, std::max(0, int(entries_.size()) - 1), rows, 0, -1});
    bar_.show(scrolls);
    invalidate();
}

int FileList::visibleRows() const {
    // The height minus the two frame pixels, in whole rows, and at least 1: a list 162 high gives
    // 8.
    return std::max(1, (size().height - 2) / kRowHeight);
}

gfx::Rect FileList::rowRect(int row) const {
    // Rows outside the visible page or past the end give an empty rect; paint stops there, and
    // rowAt rejects the point.
    if (row < top_ || row >= top_ + visibleRows() || row >= int(entries_.size())) {
        return {};
    }
    // The right edge stops short of the bar while the bar is visible.
    const int right = size().width - 1 - (bar_.visibleFlag() ? kBarWidth : 0);
    const int y = 1 + (row - top_) * kRowHeight;
    return {1, y, right, y + kRowHeight};
}

int FileList::rowAt(gfx::Point p) const {
    // Points on the frame's top or left edge belong to no row.
    if (p.y < 1 || p.x < 1) {
        return -1;
    }
    // With top_ 5, y 45 gives row 5 + 44 / 20 = 7. rowRect then rejects rows past the end and
    // points beyond the row's right edge.
    const int row = top_ + (p.y - 1) / kRowHeight;
    return rowRect(row).contains(p) ? row : -1;
}

void FileList::paint(gfx::Painter& painter) {
    ui::Window::paint(painter);
    painter.frame(clientRect(), ui::syscolor::Frame);
    painter.setFont(ui::controlFont());
    // The loop ends at the first row that rowRect gives empty, which is the first row below the
    // visible page.
    for (int row = top_; row < int(entries_.size()); ++row) {
        const gfx::Rect r = rowRect(row);
        if (r.empty()) {
            break;
        }
        const FolderEntry& e = entries_[std::size_t(row)];
        const bool selected = row == selection_;
        if (selected) {
            painter.fill(r, ui::syscolor::Highlight);
        }
        painter.setTextColor(selected ? ui::syscolor::HighlightText : ui::syscolor::Text);
        painter.drawText(e.folder ? e.name + "/" : e.name,
                         gfx::Rect{r.left + kTextInset, r.top, r.right - kTextInset, r.bottom},
                         kRowFormat);
    }
}

void FileList::onButtonDown(ui::MouseButton button, gfx::Point p, unsigned) {
    const int row = rowAt(p);
    // Other buttons, and presses on no row, leave the selection unchanged.
    if (button != ui::MouseButton::Left || row < 0) {
        return;
    }
    selection_ = row;
    invalidate();
    tellParent(kPicked);
}

void FileList::onDoubleClick(ui::MouseButton button, gfx::Point p, unsigned) {
    const int row = rowAt(p);
    if (button != ui::MouseButton::Left || row < 0) {
        return;
    }
    selection_ = row;
    invalidate();
    tellParent(kOpened);
}

void FileList::onMouseWheel(int delta, gfx::Point, unsigned) {
    // One notch of 120 moves three rows, upward for a positive delta: 240 gives top_ - 6. Integer
    // division drops deltas smaller than a notch.
    scrollTo(top_ - delta / kWheelNotch * kRowsPerNotch);
}

void FileList::onScroll(bool vertical, int code, int position, ui::WindowHandle) {
    if (!vertical) {
        return;
    }
    const int page = visibleRows();
    switch (code) {
    case ui::scroll::LineUp:
        // Lines move by 1 and pages by visibleRows; scrollTo clamps the result.
        scrollTo(top_ - 1);
        break;
    case ui::scroll::LineDown:
        scrollTo(top_ + 1);
        break;
    case ui::scroll::PageUp:
        scrollTo(top_ - page);
        break;
    case ui::scroll::PageDown:
        scrollTo(top_ + page);
        break;
    case ui::scroll::ThumbTrack:
    case ui::scroll::ThumbPosition:
        // The thumb position is used as the new top row, matching the range set in setEntries.
        scrollTo(position);
        break;
    default:
        break;
    }
}

void FileList::scrollTo(int top) {
    // last is the top row that puts the final entry at the bottom: 30 entries in 8 rows give 22,
    // and fewer entries than rows give 0.
    const int last = std::max(0, int(entries_.size()) - visibleRows());
    top = std::clamp(top, 0, last);
    // Nothing to repaint when the top row does not change.
    if (top == top_) {
        return;
    }
    top_ = top;
    bar_.setPos(top_);
    invalidate();
}

void FileList::tellParent(int code) {
    if (ui::Window* p = parent()) {
        // Packs this list's id and the code like a control notification, which the dialog's
        // onCommand receives as id and code.
        p->send(ui::msg::Command, ui::makeWParam(id(), code), ui::handleParam(handle()));
    }
}

} // namespace lumetta::filedialogs
