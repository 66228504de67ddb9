/*
 * Draws skin text where the layout puts it. Each overload turns a literal text or a string entry,
 * plus a layout section and key, into a SkinTextLayout and paints it. The overloads differ only in
 * whether the documents come from the process's SkinStore or from the caller. All of them end in
 * DrawSkinTextLayout, which sets the font and colour, may re-centre the rectangle on the measured
 * text, and draws.
 */
#include "skin/text/SkinText.h"

#include "platform/gfx/Text.h"
#include "skin/files/SkinStore.h"
#include "skin/files/Utf16Text.h"

namespace lumetta {

using gfx::TextFormat;

gfx::Rect DrawSkinTextLayout(gfx::Painter& painter, const SkinTextLayout& layout) {
    // The save restores the painter when this scope ends, so the font and colour set below do not
    // reach the caller's later drawing.
    gfx::PainterSave saved(painter); // font and colour come back afterwards
    if (layout.font) {
        painter.setFont(gfx::Font::create(Utf16ToUtf8(layout.font->face), layout.font->height,
                                          layout.font->weight));
    }
    if (layout.color) {
        painter.setTextColor(*layout.color);
    }
    // CalcRect is stripped so that drawText draws rather than only measuring.
    auto flags = TextFormat(layout.format) & ~TextFormat::CalcRect;
    std::string text = Utf16ToUtf8(layout.text);
    SkinRect rect = layout.rect;
    // The text is measured inside the full rectangle, and the rectangle is then narrowed to that
    // height, so that several wrapped lines are centred as one block.
    if (gfx::has(flags, TextFormat::VCenter) || gfx::has(flags, TextFormat::WordBreak)) {
        gfx::Rect box{rect.left, rect.top, rect.right, rect.bottom};
        int height = gfx::measureText(painter.font(), text, box, flags).height;
        rect = CentreVertically(rect, height);
    }
    gfx::Rect box{rect.left, rect.top, rect.right, rect.bottom};
    painter.drawText(text, box, flags);
    // The rectangle returned is the possibly re-centred one, not the layout's original.
    return box;
}

void DrawSkinText(gfx::Painter& painter, const XmlDoc& layout, std::u16string_view text,
                  std::u16string_view section, std::u16string_view key, int32_t dx, int32_t dy,
                  TextFormat format) {
    DrawSkinTextLayout(painter, PrepareSkinText(layout, text, section, key, dx, dy,
                                                static_cast<uint32_t>(format)));
}

void DrawSkinString(gfx::Painter& painter, const XmlDoc& layout, const XmlDoc& strings,
                    std::u16string_view section, std::u16string_view key, int32_t dx, int32_t dy,
                    TextFormat format) {
    DrawSkinTextLayout(painter, PrepareSkinString(layout, strings, section, key, dx, dy,
                                                  static_cast<uint32_t>(format)));
}

void DrawSkinText(gfx::Painter& painter, std::u16string_view text, std::u16string_view section,
                  std::u16string_view key, int32_t dx, int32_t dy, TextFormat format) {
    // Uses the process's layout document.
    DrawSkinText(painter, SkinStore::Process().Layout(), text, section, key, dx, dy, format);
}

void DrawSkinString(gfx::Painter& painter, std::u16string_view section, std::u16string_view key,
                    int32_t dx, int32_t dy, TextFormat format) {
    SkinStore& store = SkinStore::Process();
    // Uses the process's layout and strings documents.
    DrawSkinString(painter, store.Layout(), store.Strings(), section, key, dx, dy, format);
}

} // namespace lumetta
