/*
 * Implements a skinned push button drawn from four look pictures, with an optional caption, frame
 * and one-pixel press shift. Setters store a value and repaint only when it changed. ChooseLook
 * picks a look and caption colour from the mode flags and the draw state, and drawItem composes
 * into an off-screen surface before copying it out. Hover is tracked by capturing the pointer on
 * entry and releasing it on exit. Presses become notices to the parent, including repeat ticks and
 * toggle reports. Variant switches the tooltip, the right and middle notices, the left-down
 * notice, the first repeat delay and the caption drop, as CUpdaterBitmapBtn shows.
 */
#include "skin/widgets/CBitmapBtn.h"

#include "platform/gfx/Font.h"
#include "platform/gfx/Painter.h"
#include "platform/ui/Desktop.h"
#include "skin/files/SkinLookup.h"
#include "skin/files/SkinRect.h"
#include "skin/files/SkinStore.h"
#include "skin/files/Utf16Text.h"
#include "skin/widgets/SkinMessages.h"
#include "skin/widgets/SkinPictures.h"

namespace lumetta {

namespace {

// The colour of the frame drawDrawFrame draws around the client rectangle.
constexpr gfx::SysColor kFrameColor = 0x00009B;
// The four characters backslash, r, backslash, n as they are written in skin text, not control
// characters; CaptionText turns each into a newline.
constexpr std::u16string_view kLineMarker = u"\\r\\n";

// Stores the value and repaints when it changed.
template <typename T> void Update(ui::Window& button, T& member, T value) {
    if (member == value) {
        return;
    }
    member = std::move(value);
    button.invalidate();
}

} // namespace

CBitmapBtn::CBitmapBtn() : CBitmapBtn(Variant{}) {}

CBitmapBtn::CBitmapBtn(Variant variant) : variant_(variant) {}

CBitmapBtn::~CBitmapBtn() {
    // The window is destroyed while the members onDestroy uses (the timer and the tooltip) still
    // exist.
    destroyWindow();
}

// This variant has no tooltip. The right button sends one Command on press and nothing on release.
// The middle button and the left-down notice are off. The first repeat waits 200 ms longer, and
// the caption sits one pixel lower.
CUpdaterBitmapBtn::CUpdaterBitmapBtn()
    : CBitmapBtn(Variant{.tooltip = false,
                         .rightReleaseAndMiddle = false,
                         .postLeftDown = false,
                         .firstRepeatExtra = std::chrono::milliseconds(200),
                         .captionKeyedOneLower = true}) {}

bool CBitmapBtn::Create(ui::Window& parent, const gfx::Rect& rect, int id) {
    // The font is read before creation so that the first paint already uses the skin's global face
    // and size.
    ReadGlobalFont();
    if (!PushButton::create(parent, rect, id, {}, true)) {
        return false;
    }
    // Skin buttons are not reached with Tab.
    setTabStop(false);
    // Two quick clicks are two clicks, not a click and a double click.
    setAcceptsDoubleClicks(false);
    return true;
}

void CBitmapBtn::ReadGlobalFont() {
    SkinStore& store = SkinStore::Process();
    // Loads the strings document when it is still empty; an absent GLOBAL FONT or FONT_SIZE keeps
    // the current value.
    if (store.Strings().Text().empty()) {
        store.EnsureStrings();
    }
    const std::u16string face = SkinValue(store.Strings(), u"GLOBAL", u"FONT");
    if (!face.empty()) {
        fontFace = face;
    }
    const std::u16string size = SkinValue(store.Strings(), u"GLOBAL", u"FONT_SIZE");
    if (!size.empty()) {
        fontSize = SkinNumber(size);
    }
}

void CBitmapBtn::SetText(std::u16string value, int offset, bool fromLeft) {
    // A repaint happens only when the text, offset or side changed.
    if (value == text && offset == textOffset && fromLeft == offsetFromLeft) {
        return;
    }
    text = std::move(value);
    textOffset = offset;
    offsetFromLeft = fromLeft;
    invalidate();
}

void CBitmapBtn::SetFontFace(std::u16string face) {
    Update(*this, fontFace, std::move(face));
}

void CBitmapBtn::SetFontSize(int size) {
    Update(*this, fontSize, size);
}

void CBitmapBtn::SetFontWeight(int weight) {
    Update(*this, fontWeight, weight);
}

void CBitmapBtn::SetTextFormat(int format) {
    Update(*this, textFormat, format);
}

void CBitmapBtn::SetTextRect(std::optional<gfx::Rect> rect) {
    Update(*this, textRect, rect);
}

void CBitmapBtn::SetCaptionColors(const CaptionColors& colors) {
    // The four colours are compared as one group, so setting the same set costs no repaint.
    if (colors == GetCaptionColors()) {
        return;
    }
    colorNormal = colors.normal;
    colorHot = colors.hot;
    colorDisabled = colors.disabled;
    colorPressed = colors.pressed;
    invalidate();
}

CBitmapBtn::CaptionColors CBitmapBtn::GetCaptionColors() const {
    return {colorNormal, colorHot, colorDisabled, colorPressed};
}

void CBitmapBtn::SetHover(bool value) {
    Update(*this, hover, value);
}

void CBitmapBtn::SetChecked(bool value) {
    Update(*this, checked, value);
}

void CBitmapBtn::SetCheckMode(bool value) {
    Update(*this, checkMode, value);
}

void CBitmapBtn::SetInverseHover(bool value) {
    Update(*this, inverseHover, value);
}

void CBitmapBtn::SetPressShift(bool value) {
    Update(*this, pressShift, value);
}

void CBitmapBtn::SetDrawFrame(bool value) {
    Update(*this, drawFrame, value);
}

void CBitmapBtn::SetAutoRepeat(bool value, std::chrono::milliseconds interval) {
    // No repaint is needed; the values take effect at the next left press.
    autoRepeat = value;
    repeatInterval = interval;
}

void CBitmapBtn::SetLookPicture(Look look, gfx::Surface picture) {
    switch (look) {
    case Look::Over:
        imgOver = std::move(picture);
        break;
    case Look::Down:
        imgDown = std::move(picture);
        break;
    case Look::Disabled:
        imgDisabled = std::move(picture);
        break;
    case Look::Normal:
        imgNormal = std::move(picture);
        break;
    }
    invalidate();
}

void CBitmapBtn::CutLook(Look look, const gfx::Surface* source, const gfx::Rect& rect) {
    // A null or empty source leaves the earlier look in place, so cutting from a released or
    // unread state picture wipes nothing.
    if (!source || source->empty()) {
        return;
    }
    gfx::Surface picture;
    CutImage(picture, source, rect);
    SetLookPicture(look, std::move(picture));
}

void CBitmapBtn::CutLooks(const gfx::Surface* normal, const gfx::Surface* over,
                          const gfx::Surface* down, const gfx::Surface* disabled,
                          const gfx::Rect& rect) {
    CutLook(Look::Normal, normal, rect);
    CutLook(Look::Over, over, rect);
    CutLook(Look::Down, down, rect);
    CutLook(Look::Disabled, disabled, rect);
}

void CBitmapBtn::EnsureTooltip() {
    // Creation is lazy; if it fails, tooltip_ is reset and the next mouse message tries again.
    if (tooltip_ || !variant_.tooltip || !exists()) {
        return;
    }
    tooltip_ = std::make_unique<ui::Tooltip>();
    if (!tooltip_->create(*this)) {
        tooltip_.reset();
        return;
    }
    tooltip_->activate(true);
    // A tip set before the window existed is applied once, with the rectangle taken when it was
    // set.
    if (pendingTip_) {
        tooltip_->addTool(*this, pendingTip_->rect, pendingTip_->text);
        tooltip_->setToolText(*this, pendingTip_->text);
        pendingTip_.reset();
    }
}

// The pop-up window is made when the pointer first comes over the button (see
// preTranslateMessage): a page of a hundred key buttons would otherwise open a hundred windows
// before anything is shown.
void CBitmapBtn::SetTooltipText(const std::string& tip) {
    if (!variant_.tooltip || !exists()) {
        return;
    }
    if (!tooltip_) {
        // The client rectangle is captured now and used later, even if the button resizes before
        // the pointer arrives.
        pendingTip_ = PendingTip{clientRect(), tip};
        return;
    }
    tooltip_->addTool(*this, clientRect(), tip);
    tooltip_->setToolText(*this, tip);
    tooltip_->activate(true);
}

bool CBitmapBtn::preTranslateMessage(ui::Window& target, ui::MessageId id, ui::WParam wParam,
                                     ui::LParam lParam) {
    const bool mouse = id >= ui::msg::MouseMove && id <= ui::msg::MButtonDblClk;
    // Only mouse messages aimed at this button create the tooltip and are relayed to it.
    if (&target == this && mouse && variant_.tooltip) {
        EnsureTooltip();
        if (tooltip_) {
            tooltip_->relayEvent(*this, id, wParam, lParam);
        }
    }
    return PushButton::preTranslateMessage(target, id, wParam, lParam);
}

void CBitmapBtn::onDestroy() {
    // Stops any repeat and drops both a pending and a live tooltip, so nothing fires after
    // destruction.
    killTimer(SKIN_REPEAT_TIMER);
    pendingTip_.reset();
    if (tooltip_) {
        tooltip_->destroyWindow();
        tooltip_.reset();
    }
    PushButton::onDestroy();
}

CBitmapBtn::LookChoice CBitmapBtn::ChooseLook(const DrawState& state) const {
    // In check mode, disabled beats checked, checked beats hover, and only an unchecked, unhovered
    // press gets colorPressed; a checked button shows the down look with colorHot.
    if (checkMode) {
        if (state.disabled) {
            return {Look::Disabled, colorDisabled};
        }
        if (checked) {
            return {Look::Down, colorHot};
        }
        if (hover) {
            return {Look::Over, colorHot};
        }
        if (!state.pressed) {
            return {Look::Normal, colorNormal};
        }
        return {Look::Down, colorPressed};
    }
    // Inverse hover reverses the usual looks: a hovered, checked or pressed button shows the
    // normal look, and an idle one shows the over look.
    if (inverseHover) {
        if (hover || checked || state.pressed) {
            return {Look::Normal, colorNormal};
        }
        if (state.disabled) {
            return {Look::Disabled, colorDisabled};
        }
        return {Look::Over, colorHot};
    }
    return PlainLook(state);
}

CBitmapBtn::LookChoice CBitmapBtn::PlainLook(const DrawState& state) const {
    // Checked or pressed beats hover, and hover is tested before disabled, so a hovered disabled
    // button shows the over look.
    if (checked || state.pressed) {
        return {Look::Down, colorHot};
    }
    if (hover) {
        return {Look::Over, colorHot};
    }
    if (state.disabled) {
        return {Look::Disabled, colorDisabled};
    }
    return {Look::Normal, colorNormal};
}

const gfx::Surface& CBitmapBtn::LookPicture(Look look) const {
    switch (look) {
    case Look::Over:
        return imgOver;
    case Look::Down:
        return imgDown;
    case Look::Disabled:
        return imgDisabled;
    case Look::Normal:
        break;
    }
    // Normal is also the fallback for any other look value.
    return imgNormal;
}

gfx::Rect CBitmapBtn::CaptionRect() const {
    // The offset replaces one edge, measured from the client edge. For a client width of 100 and
    // an offset of 8, from the left gives left = 8, and from the right gives right = 92.
    gfx::Rect rect = textRect.value_or(clientRect());
    if (offsetFromLeft) {
        rect.left = clientRect().left + textOffset;
    } else {
        rect.right = clientRect().right - textOffset;
    }
    return rect;
}

gfx::TextFormat CBitmapBtn::CaptionFlags() const {
    using gfx::TextFormat;
    TextFormat flags = TextFormat::VCenter | TextFormat::EndEllipsis | TextFormat::NoPrefix;
    // Bit 0x1 centres and wins over 0x2, which right-aligns; with neither, the text is
    // left-aligned. Bit 0x10 selects word break, else a single line, and vertical centring, end
    // ellipsis and no prefix always apply.
    if (textFormat & 0x1) {
        flags |= TextFormat::Center;
    } else if (textFormat & 0x2) {
        flags |= TextFormat::Right;
    }
    flags |= (textFormat & 0x10) ? TextFormat::WordBreak : TextFormat::SingleLine;
    return flags;
}

std::string CBitmapBtn::CaptionText() {
    // The stored text is rewritten, so "a\\r\\nb" becomes "a", newline, "b", and later draws find
    // no marker; this changes text without a repaint.
    if (text.find(kLineMarker) != std::u16string::npos) {
        std::u16string broken;
        broken.reserve(text.size());
        for (std::size_t at = 0; at < text.size();) {
            if (text.compare(at, kLineMarker.size(), kLineMarker) == 0) {
                broken.push_back(u'\n');
                at += kLineMarker.size();
            } else {
                broken.push_back(text[at++]);
            }
        }
        text = std::move(broken);
    }
    return Utf16ToUtf8(text);
}

void CBitmapBtn::DrawCaption(gfx::Painter& painter, const gfx::Rect& rect, gfx::SysColor color,
                             gfx::TextFormat flags) {
    painter.setFont(gfx::Font::create(Utf16ToUtf8(fontFace), fontSize, fontWeight));
    painter.setTextColor(color);
    painter.setTextBackground(std::nullopt);
    painter.drawText(CaptionText(), rect, flags);
}

void CBitmapBtn::drawItem(gfx::Painter& painter, const DrawState& state) {
    const LookChoice choice = ChooseLook(state);
    const int shift = pressShift && state.pressed ? 1 : 0;
    // Composing off-screen lets the whole image, look and caption together, be shifted by one
    // pixel when pressShift is set and the button is pressed.
    gfx::Surface composed(size().width, size().height);
    gfx::Painter off(composed);
    off.copy(LookPicture(choice.look), {0, 0});
    if (drawFrame) {
        off.frame(clientRect(), kFrameColor);
    }
    if (!text.empty()) {
        gfx::Rect caption = CaptionRect();
        if (variant_.captionKeyedOneLower) {
            caption = caption.translated(0, 1);
        }
        DrawCaption(off, caption, choice.color, CaptionFlags());
    }
    painter.copy(composed, {0, shift});
}

bool CBitmapBtn::CursorOver() const {
    const ui::Desktop* desktop = ui::Desktop::current();
    // False when there is no desktop or the window is gone.
    if (!desktop || !exists()) {
        return false;
    }
    return hitTest(screenToClient(desktop->cursorPos()));
}

void CBitmapBtn::onMouseMove(gfx::Point p, unsigned keys) {
    // The move is forwarded to the parent in the parent's coordinates, by adding the button's
    // rectangle origin to the client point.
    if (ui::Window* owner = parent()) {
        const gfx::Point at{p.x + rect().left, p.y + rect().top};
        owner->post(ui::msg::MouseMove, keys, ui::packPoint(at));
    }
    PushButton::onMouseMove(p, keys);
    const bool leftHeld = (keys & ui::mk::LButton) != 0;
    // A drag with the left button held that enters a button not already hovered changes nothing.
    if (leftHeld && !hover) {
        return;
    }
    // Without capture, hover starts only when a window is active, the button has a parent and the
    // point is inside; the capture then lets the button see the pointer leave.
    if (!hasCapture()) {
        const ui::Desktop* desktop = ui::Desktop::current();
        if (!desktop || !desktop->activeWindow() || !parent() || !hitTest(p)) {
            return;
        }
        SetHover(true);
        if (focusOnHover) {
            setFocus();
        }
        setCapture();
        return;
    }
    // On leaving, hover ends, but the capture is kept while the left button is held so that the
    // press can still finish.
    if (!hitTest(p) && hover) {
        SetHover(false);
        if (!leftHeld) {
            releaseCapture();
        }
    }
}

void CBitmapBtn::LoseHoverUnlessOver() {
    // Hover is kept when the pointer is still over the button.
    if (!hover || CursorOver()) {
        return;
    }
    SetHover(false);
}

void CBitmapBtn::onCaptureChanged(ui::WindowHandle taker) {
    PushButton::onCaptureChanged(taker);
    // Capture taken by another window may leave a stale hover; it is cleared when the pointer is
    // elsewhere.
    LoseHoverUnlessOver();
}

void CBitmapBtn::onKillFocus(ui::WindowHandle next) {
    PushButton::onKillFocus(next);
    // Losing focus also gives up the capture that hover tracking took.
    if (hover && !CursorOver()) {
        SetHover(false);
        if (hasCapture()) {
            releaseCapture();
        }
    }
}

void CBitmapBtn::onButtonDown(ui::MouseButton button, gfx::Point p, unsigned keys) {
    ui::Window* owner = parent();
    // A right press either posts WM_BUTTON_RIGHT with 1, paired with 0 on release, or sends an
    // immediate right-click Command, depending on the variant.
    if (button == ui::MouseButton::Right) {
        if (!owner) {
            return;
        }
        if (variant_.rightReleaseAndMiddle) {
            owner->post(WM_BUTTON_RIGHT, 0, 1);
        } else {
            owner->send(ui::msg::Command, ui::makeWParam(id(), SKIN_NOTIFY_RCLICK),
                        ui::handleParam(handle()));
        }
        return;
    }
    if (button == ui::MouseButton::Middle) {
        if (owner && variant_.rightReleaseAndMiddle) {
            owner->send(ui::msg::Command, ui::makeWParam(id(), SKIN_NOTIFY_MCLICK),
                        ui::handleParam(handle()));
        }
        return;
    }
    if (button != ui::MouseButton::Left) {
        return;
    }
    const ui::Desktop* desktop = ui::Desktop::current();
    // The press first brings the button's top-level window forward.
    if (desktop && desktop->activeWindow() != topLevel()) {
        topLevel()->activate();
    }
    if (autoRepeat) {
        // The first tick fires after repeatInterval plus the extra delay. For 100 ms and 200 ms
        // extra, the first tick comes at 300 ms and then every 100 ms; firstRepeat_ is set only
        // when there is an extra delay to remove.
        firstRepeat_ = variant_.firstRepeatExtra.count() > 0;
        setTimer(SKIN_REPEAT_TIMER, repeatInterval + variant_.firstRepeatExtra);
    }
    PushButton::onButtonDown(button, p, keys);
    if (owner && variant_.postLeftDown) {
        owner->post(WM_BUTTON_LEFT_DOWN, 0, 0);
    }
}

void CBitmapBtn::onDoubleClick(ui::MouseButton button, gfx::Point p, unsigned keys) {
    // Maps a double click to a second press, matching setAcceptsDoubleClicks(false) in Create.
    onButtonDown(button, p, keys);
}

void CBitmapBtn::onButtonUp(ui::MouseButton button, gfx::Point p, unsigned keys) {
    ui::Window* owner = parent();
    if (button == ui::MouseButton::Right) {
        if (owner && variant_.rightReleaseAndMiddle) {
            // In this variant the right-click Command comes on release, followed by the release
            // half of the WM_BUTTON_RIGHT pair.
            owner->post(ui::msg::Command, ui::makeWParam(id(), SKIN_NOTIFY_RCLICK),
                        ui::handleParam(handle()));
            owner->post(WM_BUTTON_RIGHT, 0, 0);
        }
        return;
    }
    if (button != ui::MouseButton::Left) {
        return;
    }
    // Repeating stops on any left release, in either mode.
    killTimer(SKIN_REPEAT_TIMER);
    if (!checkMode) {
        PushButton::onButtonUp(button, p, keys);
        return;
    }
    // Ends the press without the push button's click notice: a check-mode button reports its
    // toggle.
    const bool wasPressed = isPressed();
    if (hasCapture()) {
        releaseCapture();
    }
    // The toggle happens when the button was pressed or when the release lands inside it.
    if (!wasPressed && !hitTest(p)) {
        return;
    }
    SetChecked(!checked);
    if (owner) {
        // Sent after checked is updated, so the parent reads the new state.
        owner->send(ui::msg::Command, ui::WParam(SKIN_CMD_TOGGLED), ui::handleParam(handle()));
    }
}

void CBitmapBtn::onTimer(ui::TimerId timerId) {
    if (timerId != SKIN_REPEAT_TIMER) {
        PushButton::onTimer(timerId);
        return;
    }
    // The first tick re-arms the timer at the plain interval, dropping the extra first delay.
    if (firstRepeat_) {
        firstRepeat_ = false;
        setTimer(SKIN_REPEAT_TIMER, repeatInterval);
    }
    if (ui::Window* owner = parent()) {
        owner->post(ui::msg::Command, ui::WParam(SKIN_CMD_REPEAT), ui::handleParam(handle()));
    }
}

} // namespace lumetta
