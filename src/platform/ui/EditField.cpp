/*
 * A single-line text edit control. The text lives as code points in text_; utf8_ holds its UTF-8
 * form and offsets_ the x of every caret position, one entry more than there are characters.
 * relayout rebuilds both and must follow every change to text_ or the font. caret_ and anchor_ are
 * positions in text_, and the selection lies between them. Edits go through insert or
 * eraseSelection, then textChanged, which relays out, repaints, restarts the blink and sends
 * EditChange to the parent; scroll_ is the pixel shift that ensureCaretVisible maintains.
 */
#include "platform/ui/EditField.h"

#include "platform/display/DisplayBackend.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/Text.h"
#include "platform/os/Utf8.h"
#include "platform/ui/ControlFont.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/SystemColors.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace lumetta::ui {

namespace {

using namespace std::chrono_literals;
constexpr auto kBlinkPeriod = 530ms;
constexpr gfx::TextFormat kLineFormat = gfx::TextFormat::Left | gfx::TextFormat::VCenter |
                                        gfx::TextFormat::SingleLine | gfx::TextFormat::NoPrefix;

// Anything but space and tab counts, so punctuation belongs to words.
bool isWordChar(char32_t c) {
    return c != U' ' && c != U'\t';
}

bool isControl(char32_t c) {
    // C0 controls, DEL and the C1 range 0x80–0x9F.
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

int utf16Units(char32_t c) {
    // Code points above the Basic Multilingual Plane take two UTF-16 units, the unit maxLength_
    // counts in.
    return c >= 0x10000 ? 2 : 1;
}

int utf16Length(const std::u32string& text) {
    int n = 0;
    for (char32_t c : text) {
        n += utf16Units(c);
    }
    return n;
}

// What a paste may type: the first line, without control characters.
std::u32string pastedLine(const std::string& utf8) {
    std::u32string out;
    for (char32_t c : os::utf8ToCodePoints(utf8)) {
        if (c == U'\n' || c == U'\r') {
            break;
        }
        if (!isControl(c)) {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace

EditField::EditField() : font_(controlFont()), textColor_(syscolor::Text) {
    setBackground(syscolor::Window);
    setCursor(Cursor::IBeam);
    // Empty text still has one caret position at x 0, so offsets_.back() and indexing are valid
    // before the first relayout.
    offsets_ = {0};
}

bool EditField::create(Window& parent, const gfx::Rect& rect, int id, Style style, bool visible) {
    style_ = style;
    CreateParams params;
    params.parent = &parent;
    params.rect = rect;
    params.id = id;
    params.visible = visible;
    // Set before Window::create.
    setTabStop(true);
    setAcceptsDoubleClicks(true);
    if (!Window::create(params)) {
        return false;
    }
    relayout();
    return true;
}

void EditField::setText(const std::string& utf8) {
    // Caret and scroll go back to the start, and textChanged sends EditChange for programmatic
    // text too.
    text_ = os::utf8ToCodePoints(utf8);
    caret_ = anchor_ = 0;
    scroll_ = 0;
    textChanged();
}

std::string EditField::text() const {
    // utf8_ is refreshed by relayout, and by paste while it inserts.
    return utf8_;
}

std::pair<int, int> EditField::selection() const {
    // Ordered start then end, whichever way the selection was dragged.
    return {std::min(caret_, anchor_), std::max(caret_, anchor_)};
}

void EditField::setSelection(int start, int end) {
    // Example with length 5: (2, -1) gives anchor 2 and caret 5, while (-1, 3) gives both 3. No
    // EditChange is sent.
    int n = length();
    if (start < 0) {
        anchor_ = caret_ = std::clamp(end < 0 ? n : end, 0, n);
    } else {
        anchor_ = std::clamp(start, 0, n);
        caret_ = end < 0 ? n : std::clamp(end, 0, n);
    }
    ensureCaretVisible();
    invalidate();
}

void EditField::replaceSelection(const std::string& utf8) {
    if (insert(os::utf8ToCodePoints(utf8))) {
        textChanged();
    }
}

void EditField::setFont(const gfx::Font& font) {
    font_ = font;
    relayout();
    invalidate();
}

void EditField::setTextColor(gfx::SysColor color) {
    textColor_ = color;
    invalidate();
}

int EditField::textX(int index) const {
    return kPadding - scroll_ + offsets_[std::size_t(std::clamp(index, 0, length()))];
}

gfx::Rect EditField::caretRect() const {
    // The caret is one pixel wide, as tall as a font cell but no taller than the field, and
    // centred vertically.
    int h = std::min(size().height, font_.cellHeight());
    int top = (size().height - h) / 2;
    int x = textX(caret_);
    return {x, top, x + 1, top + h};
}

void EditField::relayout() {
    utf8_ = os::codePointsToUtf8(text_);
    offsets_ = gfx::caretOffsets(font_, utf8_);
    if (offsets_.size() != text_.size() + 1) {
        // Keep one offset per position whatever the layout engine made of odd text.
        offsets_.resize(text_.size() + 1, offsets_.empty() ? 0 : offsets_.back());
    }
    ensureCaretVisible();
}

void EditField::ensureCaretVisible() {
    // Example: visible width 100, caret offset 250, scroll 0: 250 > 99, so scroll_ becomes 151. If
    // the text then shrinks to total 120, the clamp pulls scroll_ to 21. The check after the clamp
    // keeps the caret in view in every case.
    int width = std::max(1, size().width - 2 * kPadding);
    int x = offsets_[std::size_t(std::clamp(caret_, 0, length()))];
    if (x - scroll_ < 0) {
        scroll_ = x;
    } else if (x - scroll_ > width - 1) {
        scroll_ = x - width + 1;
    }
    // No blank space past the end while text is scrolled out at the start.
    int total = offsets_.back();
    scroll_ = std::clamp(scroll_, 0, std::max(0, total - width + 1));
    if (x - scroll_ > width - 1) {
        scroll_ = x - width + 1;
    }
}

void EditField::textChanged() {
    relayout();
    invalidate();
    restartBlink();
    notifyParent(notify::EditChange);
}

void EditField::notifyParent(int code) {
    if (Window* p = parent()) {
        // Control id and code are packed in wParam, the field's handle in lParam.
        p->send(msg::Command, makeWParam(id(), code), handleParam(handle()));
    }
}

void EditField::eraseSelection() {
    auto [from, to] = selection();
    // Removes the selected range and collapses the caret to its start.
    text_.erase(std::size_t(from), std::size_t(to - from));
    caret_ = anchor_ = from;
}

bool EditField::insert(std::u32string chars) {
    auto [from, to] = selection();
    bool cut = false;
    if (maxLength_ > 0) {
        const std::u32string selected = text_.substr(std::size_t(from), std::size_t(to - from));
        // Room is the limit minus the length left after the selection goes. Example: limit 5,
        // "abcd" with nothing selected, typing "xyz": room 1, so only "x" is inserted and
        // EditMaxText is sent.
        int room = maxLength_ - (utf16Length(text_) - utf16Length(selected));
        std::size_t fits = 0;
        while (fits < chars.size() && utf16Units(chars[fits]) <= room) {
            room -= utf16Units(chars[fits]);
            ++fits;
        }
        cut = fits < chars.size();
        chars.resize(fits);
    }
    // A selection is erased even when none of the characters fit.
    bool changed = !chars.empty() || from != to;
    if (changed) {
        eraseSelection();
        text_.insert(std::size_t(caret_), chars);
        // After eraseSelection the caret sits at `from`, so it ends just past the inserted
        // characters.
        caret_ = anchor_ = caret_ + int(chars.size());
    }
    if (cut) {
        // Sent before the caller's textChanged, so EditChange follows EditMaxText.
        notifyParent(notify::EditMaxText);
    }
    return changed;
}

bool EditField::acceptsTyped(char32_t ch) const {
    if (isControl(ch)) {
        return false;
    }
    if (style_.digitsOnly && (ch < U'0' || ch > U'9')) {
        return false;
    }
    return !filter_ || filter_(ch);
}

void EditField::copy() {
    auto [from, to] = selection();
    // Nothing is copied without a selection or a desktop.
    if (from == to || desktop() == nullptr) {
        return;
    }
    desktop()->backend().setClipboardText(
        os::codePointsToUtf8(text_.substr(std::size_t(from), std::size_t(to - from))));
}

void EditField::cut() {
    auto [from, to] = selection();
    if (from == to) {
        return;
    }
    copy();
    eraseSelection();
    textChanged();
}

void EditField::paste() {
    if (desktop() == nullptr) {
        return;
    }
    bool changed = false;
    // One character at a time, as typing would bring them: a filter judges each against the
    // text the characters before it made.
    for (char32_t ch : pastedLine(desktop()->backend().clipboardText())) {
        if (!acceptsTyped(ch)) {
            continue;
        }
        const bool inserted = insert(std::u32string(1, ch));
        changed = changed || inserted;
        // Keeps text() current, so a filter that reads it sees the characters pasted so far.
        utf8_ = os::codePointsToUtf8(text_);
        if (!inserted) {
            break; // full
        }
    }
    if (changed) {
        textChanged();
    }
}

void EditField::moveCaret(int to, bool extend) {
    caret_ = std::clamp(to, 0, length());
    // Extending keeps the anchor, so the selection grows from it.
    if (!extend) {
        anchor_ = caret_;
    }
    ensureCaretVisible();
    restartBlink();
    invalidate();
}

int EditField::indexAt(int x) const {
    // Converts a field x into text coordinates. Example: offsets {0,8,16} and at 11: lower_bound
    // finds 16, but 11-8 < 16-11, so position 1. Ties go to the later position; any x left of the
    // text gives 0.
    int at = x - kPadding + scroll_;
    // The nearest boundary.
    auto it = std::lower_bound(offsets_.begin(), offsets_.end(), at);
    if (it == offsets_.end()) {
        return length();
    }
    int i = int(it - offsets_.begin());
    if (i > 0 && at - offsets_[std::size_t(i - 1)] < *it - at) {
        --i;
    }
    return i;
}

int EditField::wordStart(int from) const {
    int i = from;
    // Skips separators back, then word characters. Example: in "foo  bar", starting before 'b'
    // lands at 0.
    while (i > 0 && !isWordChar(text_[std::size_t(i - 1)])) {
        --i;
    }
    while (i > 0 && isWordChar(text_[std::size_t(i - 1)])) {
        --i;
    }
    return i;
}

int EditField::wordEnd(int from) const {
    int i = from;
    int n = length();
    // Skips the rest of the word, then separators, landing at the next word's start.
    while (i < n && isWordChar(text_[std::size_t(i)])) {
        ++i;
    }
    while (i < n && !isWordChar(text_[std::size_t(i)])) {
        ++i;
    }
    return i;
}

void EditField::restartBlink() {
    caretOn_ = true;
    // The timer runs only while focused; without focus the caret just turns on.
    if (hasFocus()) {
        setTimer(kBlinkTimer, kBlinkPeriod);
    }
}

void EditField::paint(gfx::Painter& painter) {
    Window::paint(painter);
    // The line starts at the scrolled text origin and may extend past the field; the clip below
    // trims it.
    gfx::Rect line{textX(0), 0, textX(0) + offsets_.back() + 1, size().height};
    painter.setFont(font_);
    auto [from, to] = selection();
    bool showSelection = from != to && (hasFocus() || !style_.hideSelection);
    {
        gfx::PainterSave saved(painter);
        // The padding strips on both sides stay clear of text.
        painter.clip(gfx::Rect{kPadding, 0, size().width - kPadding, size().height});
        painter.setTextColor(isEnabled() ? textColor_ : syscolor::GrayText);
        painter.drawText(utf8_, line, kLineFormat);
        if (showSelection) {
            // Highlight is drawn by filling the selection and redrawing the whole line clipped to
            // it in the highlight text colour.
            gfx::Rect sel{textX(from), caretRect().top, textX(to), caretRect().bottom};
            painter.clip(sel);
            painter.fill(sel, syscolor::Highlight);
            painter.setTextColor(syscolor::HighlightText);
            painter.drawText(utf8_, line, kLineFormat);
        }
    }
    // No caret is drawn while text is selected.
    if (caretShown() && from == to) {
        painter.fill(caretRect(), textColor_);
    }
}

void EditField::onButtonDown(MouseButton button, gfx::Point p, unsigned keys) {
    if (button != MouseButton::Left) {
        return;
    }
    setFocus();
    moveCaret(indexAt(p.x), (keys & mk::Shift) != 0);
    selecting_ = true;
    // Capture lets moves outside the field keep extending the selection.
    setCapture();
}

void EditField::onDoubleClick(MouseButton button, gfx::Point p, unsigned) {
    if (button != MouseButton::Left) {
        return;
    }
    // Unlike wordStart, this does not skip separators: a click between two spaces gives an empty
    // selection there.
    int at = indexAt(p.x);
    int start = at;
    while (start > 0 && isWordChar(text_[std::size_t(start - 1)])) {
        --start;
    }
    int end = at;
    while (end < length() && isWordChar(text_[std::size_t(end)])) {
        ++end;
    }
    setSelection(start, end);
}

void EditField::onMouseMove(gfx::Point p, unsigned) {
    if (selecting_) {
        moveCaret(indexAt(p.x), true);
    }
}

void EditField::onButtonUp(MouseButton button, gfx::Point, unsigned) {
    if (button == MouseButton::Left && selecting_) {
        selecting_ = false;
        if (hasCapture()) {
            releaseCapture();
        }
    }
}

// Losing capture ends the drag.
void EditField::onCaptureChanged(WindowHandle) {
    selecting_ = false;
}

void EditField::onKeyDown(int key, bool) {
    // Without a desktop, no modifiers are held.
    unsigned mods = desktop() != nullptr ? desktop()->modifiers() : 0;
    bool shift = (mods & display::modifier::Shift) != 0;
    bool control = (mods & display::modifier::Control) != 0;
    switch (key) {
    case display::key::Left:
        // With a selection and no Shift, Left collapses to the selection's start instead of
        // moving.
        if (!shift && caret_ != anchor_) {
            moveCaret(selection().first, false);
        } else {
            moveCaret(control ? wordStart(caret_) : caret_ - 1, shift);
        }
        return;
    case display::key::Right:
        if (!shift && caret_ != anchor_) {
            moveCaret(selection().second, false);
        } else {
            moveCaret(control ? wordEnd(caret_) : caret_ + 1, shift);
        }
        return;
    case display::key::Home:
        moveCaret(0, shift);
        return;
    case display::key::End:
        moveCaret(length(), shift);
        return;
    // Ctrl+Insert copies and Shift+Insert pastes.
    case display::key::Insert:
        if (control) {
            copy();
        } else if (shift) {
            paste();
        }
        return;
    case display::key::Delete:
        // Shift+Delete cuts a selection; with no selection it deletes forward like plain Delete.
        if (shift && caret_ != anchor_) {
            cut();
            return;
        }
        if (caret_ == anchor_) {
            if (caret_ >= length()) {
                return;
            }
            // An anchor one past the caret makes eraseSelection remove the next character; at the
            // end of the text nothing happens.
            anchor_ = caret_ + 1;
        }
        eraseSelection();
        textChanged();
        return;
    default:
        return;
    }
}

void EditField::onChar(char32_t ch) {
    // These control codes are handled here, since acceptsTyped rejects every control character.
    if (ch == 1) { // Control+A
        selectAll();
        return;
    }
    if (ch == 8) {
        if (caret_ == anchor_) {
            if (caret_ == 0) {
                return;
            }
            // Backspace: the anchor moves one before the caret, so eraseSelection removes the
            // previous character.
            anchor_ = caret_ - 1;
        }
        eraseSelection();
        textChanged();
        return;
    }
    if (ch == 3) { // Control+C
        copy();
        return;
    }
    if (ch == 22) { // Control+V
        paste();
        return;
    }
    if (ch == 24) { // Control+X
        cut();
        return;
    }
    if (!acceptsTyped(ch)) {
        return;
    }
    if (insert(std::u32string(1, ch))) {
        textChanged();
    }
}

void EditField::onSetFocus(WindowHandle) {
    // Restarting the blink and repainting show the caret and any selection that hideSelection kept
    // hidden.
    restartBlink();
    invalidate();
    notifyParent(notify::EditSetFocus);
}

void EditField::onKillFocus(WindowHandle) {
    killTimer(kBlinkTimer);
    // A drag ends with the focus.
    selecting_ = false;
    invalidate();
    notifyParent(notify::EditKillFocus);
}

void EditField::onTimer(TimerId id) {
    if (id != kBlinkTimer) {
        return;
    }
    // A tick that arrives after the focus has gone stops the timer.
    if (!hasFocus()) {
        killTimer(kBlinkTimer);
        return;
    }
    caretOn_ = !caretOn_;
    // Only the caret's rect is repainted.
    invalidate(caretRect());
}

void EditField::onSize(gfx::Size) {
    // A new width can change how far the text must scroll.
    ensureCaretVisible();
    invalidate();
}

} // namespace lumetta::ui
