/*
 * Draws one list row and reports presses on its icons. drawItem asks ChooseLook for a look and
 * caption colour, then builds the row in an off-screen surface: the look picture, the icons, an
 * optional frame, the number, the caption and a bitmap keyed on black. It copies that surface to
 * the screen in one step. The setters store their state and call invalidate only when a value
 * changes; SetIcons is the exception and always calls it. A left press inside IconRect goes to the
 * parent as a command with SKIN_NOTIFY_ICON and never reaches the base button. The wheel becomes a
 * line scroll posted to the parent.
 */
#include "skin/widgets/CBitmapListBtn.h"

#include "platform/gfx/Painter.h"
#include "skin/widgets/SkinMessages.h"
#include "skin/widgets/SkinPictures.h"

namespace lumetta {

namespace {

constexpr gfx::SysColor kFrameColor = 0x00009B;

// A mask of -1 shows every icon. Otherwise each bit shows one icon: mask 2 shows iconB only, 3
// shows both and 0 shows none.
bool shows(int mask, int bit) {
    return mask == -1 || (mask & bit) != 0;
}

} // namespace

// Both icons take rect's top-left corner as their position, so SetIconPosition later moves them
// together.
void CBitmapListBtn::SetIcons(const gfx::Surface* sourceA, const gfx::Surface* sourceB,
                              const gfx::Rect& rect) {
    CutImage(iconA, sourceA, rect);
    CutImage(iconB, sourceB, rect);
    iconX = rect.left;
    iconY = rect.top;
    invalidate();
}

void CBitmapListBtn::SetIconMask(int mask) {
    if (mask != iconMask) {
        iconMask = mask;
        invalidate();
    }
}

void CBitmapListBtn::SetIconPosition(int x, int y) {
    if (x != iconX || y != iconY) {
        iconX = x;
        iconY = y;
        invalidate();
    }
}

void CBitmapListBtn::SetIconFill(std::int64_t fill) {
    if (fill != iconFill) {
        iconFill = fill;
        invalidate();
    }
}

void CBitmapListBtn::SetDrawImage(bool value) {
    if (value != drawImage) {
        drawImage = value;
        invalidate();
    }
}

void CBitmapListBtn::SetNumberOffset(int dx, int dy) {
    if (dx != numberDx || dy != numberDy) {
        numberDx = dx;
        numberDy = dy;
        invalidate();
    }
}

// The side the offset is measured from stays as it was. SetText repaints on its own when the text
// changes, so this method repaints only for a new number. A number of -1 hides it (see drawItem).
void CBitmapListBtn::SetTextWithNumber(std::u16string value, int offset, int newNumber) {
    SetText(std::move(value), offset, GetOffsetFromLeft());
    if (newNumber != number) {
        number = newNumber;
        invalidate();
    }
}

void CBitmapListBtn::SetResourceIcon(const gfx::Surface* picture, int id, int x, int y) {
    // The picture is compared by address, not by contents.
    if (id == resourceIcon && x == resX && y == resY && picture == resourcePicture) {
        return;
    }
    resourcePicture = picture;
    resourceIcon = id;
    resX = x;
    resY = y;
    invalidate();
}

// The two modes rank the states differently. In check mode, disabled wins first, then checked,
// hover and pressed. Otherwise the order is checked, pressed, hover and disabled last, so a
// hovered disabled row shows Over. For example, with check mode off and both checked and disabled
// set, the result is Down with the hot colour.
CBitmapBtn::LookChoice CBitmapListBtn::ChooseLook(const DrawState& state) const {
    const CaptionColors colors = GetCaptionColors();
    if (GetCheckMode()) {
        if (state.disabled) {
            return {Look::Disabled, colors.disabled};
        }
        if (GetChecked()) {
            return {Look::Down, colors.pressed};
        }
        if (GetHover()) {
            return {Look::Over, colors.hot};
        }
        if (state.pressed) {
            return {Look::Down, colors.pressed};
        }
        return {Look::Normal, colors.normal};
    }
    if (GetChecked()) {
        return {Look::Down, colors.hot};
    }
    if (state.pressed) {
        return {Look::Down, colors.pressed};
    }
    if (GetHover()) {
        return {Look::Over, colors.hot};
    }
    if (state.disabled) {
        return {Look::Disabled, colors.disabled};
    }
    return {Look::Normal, colors.normal};
}

// Both icons start at (iconX, iconY), so their union is the larger icon's extent from that corner.
gfx::Rect CBitmapListBtn::IconRect() const {
    gfx::Rect area;
    if (shows(iconMask, 1) && !iconA.empty()) {
        area = area.united(gfx::Rect::fromSize(iconX, iconY, iconA.width(), iconA.height()));
    }
    if (shows(iconMask, 2) && !iconB.empty()) {
        area = area.united(gfx::Rect::fromSize(iconX, iconY, iconB.width(), iconB.height()));
    }
    return area;
}

// The fill is inset one pixel on each side so the icon's outer ring stays visible as a frame. For
// example, a 12×12 icon at (4, 3) gets the rectangle from (5, 4) to (15, 14) filled.
void CBitmapListBtn::DrawIcon(gfx::Painter& painter, const gfx::Surface& icon) {
    painter.copy(icon, {iconX, iconY});
    if (iconFill != -1) {
        const gfx::Rect inner =
            gfx::Rect::fromSize(iconX, iconY, icon.width(), icon.height()).inflated(-1, -1);
        painter.fill(inner, gfx::SysColor(iconFill));
    }
}

void CBitmapListBtn::drawItem(gfx::Painter& painter, const DrawState& state) {
    using gfx::TextFormat;
    const LookChoice choice = ChooseLook(state);
    // Every part is painted into this surface first, and the widget receives it in a single copy.
    // Later parts draw over earlier ones.
    gfx::Surface composed(size().width, size().height);
    gfx::Painter off(composed);
    if (drawImage) {
        off.copy(LookPicture(choice.look), {0, 0});
        if (shows(iconMask, 1)) {
            DrawIcon(off, iconA);
        }
        if (shows(iconMask, 2)) {
            DrawIcon(off, iconB);
        }
    }
    if (GetDrawFrame()) {
        off.frame(clientRect(), kFrameColor);
    }
    if (number != -1) {
        off.setTextColor(choice.color);
        off.drawText(std::to_string(number), clientRect().translated(numberDx, numberDy),
                     TextFormat::Left | TextFormat::VCenter | TextFormat::SingleLine);
    }
    if (!GetText().empty()) {
        const std::optional<gfx::Rect>& textRect = GetTextRect();
        // When a text rectangle is set, the offset is ignored. Otherwise the offset moves the left
        // edge. GetOffsetFromLeft is not consulted here.
        gfx::Rect caption = textRect.value_or(clientRect());
        if (!textRect) {
            caption.left += GetTextOffset();
        }
        // These format values mean something different from the base button's bits. 1 centres, 0
        // aligns left and any other value aligns right, so 3 gives right alignment. The word-wrap
        // bit has no effect because the caption is always drawn on a single line.
        const int format = GetTextFormat();
        const TextFormat align = format == 1   ? TextFormat::Center
                                 : format != 0 ? TextFormat::Right
                                               : TextFormat::Left;
        DrawCaption(off, caption, choice.color,
                    align | TextFormat::VCenter | TextFormat::SingleLine | TextFormat::EndEllipsis |
                        TextFormat::NoPrefix);
    }
    // Ids 0 and 1 draw nothing. Black pixels of the picture are left transparent.
    if (resourcePicture && resourceIcon > 1) {
        off.copyKeyed(*resourcePicture, resourcePicture->bounds(), {resX, resY}, 0x000000);
    }
    painter.copy(composed, {0, 0});
}

void CBitmapListBtn::onButtonDown(ui::MouseButton button, gfx::Point p, unsigned keys) {
    // The press is consumed here, so the base button never sees it and shows no pressed look for
    // it. A menu that receives this code treats it like a right click.
    if (button == ui::MouseButton::Left && IconRect().contains(p)) {
        if (ui::Window* owner = parent()) {
            owner->send(ui::msg::Command, ui::makeWParam(id(), SKIN_NOTIFY_ICON),
                        ui::handleParam(handle()));
        }
        return;
    }
    CBitmapBtn::onButtonDown(button, p, keys);
}

void CBitmapListBtn::onMouseWheel(int delta, gfx::Point, unsigned) {
    if (ui::Window* owner = parent()) {
        // A zero delta counts as a downward turn. The message is posted, so the parent handles it
        // after this handler returns.
        owner->post(ui::msg::VScroll, delta <= 0 ? ui::scroll::LineDown : ui::scroll::LineUp, 0);
    }
}

} // namespace lumetta
