#pragma once

#include "skin/files/SkinRect.h"
#include "skin/widgets/CBitmapBtn.h"
#include "skin/widgets/SkinContext.h"

#include <functional>
#include <span>
#include <string_view>

namespace lumetta {

// How CreateSkinButton sets a button up; name only what differs from the defaults:
//   CreateSkinButton(button, u"MAIN", u"BUTTON_OK", context, *this, {.readText = true});
struct SkinButtonOptions {
    // Take the caption from the string document (same section and key) and its offset
    // ("OFFSETX"), face ("FONT") and, unless fontSize says otherwise, size ("SIZE") from the
    // layout entry's attributes.
    bool readText = false;
    // The button's text format (CBitmapBtn::SetTextFormat).
    int textFormat = 1;
    // A caption size that wins over the entry's; -1 keeps the entry's (or the default).
    int fontSize = -1;
    // The control id; skinned buttons go by their window, so 0 unless a parent asks otherwise.
    int id = 0;
    // Told when the context's mask gives no usable region; a plain "error" box when empty.
    std::function<void()> maskError = {};
};

// Places button from the layout entry section/key (moved by the context's offset), cuts its four
// looks from the context's pictures, shapes it by the context's mask and sets it up as the
// options say. Returns the parsed entry.
SkinRect CreateSkinButton(CBitmapBtn& button, std::u16string_view section, std::u16string_view key,
                          const SkinContext& context, ui::Window& parent,
                          const SkinButtonOptions& options = {});

// Checks the button among buttons and clears the others; the index of it, or -1.
int SelectInGroup(const ui::Window* button, std::span<CBitmapBtn* const> buttons,
                  int* index = nullptr);

} // namespace lumetta
