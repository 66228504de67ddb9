/*
 * Builds a skinned button from a layout entry, and keeps a group of such buttons mutually
 * exclusive. CreateSkinButton reads the entry's rectangle and creates the window there. It then
 * cuts the looks through WithLooks, which may postpone them, shapes the button with the mask
 * region, and sets caption and font from the string and layout documents. SelectInGroup matches a
 * button by identity and sets the checks.
 */
#include "skin/widgets/CreateSkinButton.h"

#include "platform/ui/MessageBox.h"
#include "skin/files/SkinLookup.h"
#include "skin/files/SkinStore.h"
#include "skin/widgets/DeferredLooks.h"
#include "skin/widgets/SkinPictures.h"

namespace lumetta {

SkinRect CreateSkinButton(CBitmapBtn& button, std::u16string_view section, std::u16string_view key,
                          const SkinContext& context, ui::Window& parent,
                          const SkinButtonOptions& options) {
    SkinStore& store = SkinStore::Process();
    // The context's own layout wins over the process store's.
    const XmlDoc& layout = context.layout ? *context.layout : store.Layout();
    SkinRect entry = ParseSkinRect(SkinValue(layout, section, key));
    const gfx::Rect rect{entry.left + context.dx, entry.top + context.dy, entry.right + context.dx,
                         entry.bottom + context.dy};
    button.Create(parent, rect, options.id);
    // With wholeImage the pictures belong to this button alone and are cut from their origin at
    // the button's size. Otherwise the cut is the button's own rectangle within the context's
    // pictures.
    const gfx::Rect cut = context.wholeImage ? gfx::Rect{0, 0, rect.width(), rect.height()} : rect;
    // The lambda captures context and cut by value because it may run after this function returns.
    // The button is captured by reference, so it must outlive any deferred run.
    WithLooks(context, [&button, context, cut] {
        if (context.stateLooks == nullptr) {
            button.CutLooks(context.normal, context.over, context.down, context.disabled, cut);
            return;
        }
        // With stateLooks, the normal and disabled looks are cut now, and the over and down looks
        // go through stateLooks->add.
        button.CutLooks(context.normal, nullptr, nullptr, context.disabled, cut);
        context.stateLooks->add([&button, context, cut] {
            button.CutLooks(nullptr, context.over, context.down, nullptr, cut);
        });
    });
    if (context.mask && !context.mask->empty()) {
        auto region = RegionFromMask(*context.mask);
        // If no region can be built or set, the shape is cleared and the button stays rectangular.
        // The failure is then reported through maskError, or through a message box when that is
        // empty.
        if (!region || !button.setRegion(std::move(region))) {
            button.setRegion(std::nullopt);
            if (options.maskError) {
                options.maskError();
            } else {
                ui::messageBox(&parent, "error", "");
            }
        }
        // Repaints so the new shape shows.
        button.invalidate();
    }
    if (options.readText) {
        const std::u16string offset = SkinAttribute(layout, section, key, u"OFFSETX");
        const std::u16string face = SkinAttribute(layout, section, key, u"FONT");
        if (!face.empty()) {
            button.SetFontFace(face);
        }
        button.SetText(SkinValue(store.Strings(), section, key), SkinNumber(offset), true);
    }
    button.SetTextFormat(options.textFormat);
    // An explicit fontSize wins even without readText; the entry's SIZE is read only with
    // readText.
    if (options.fontSize != -1) {
        button.SetFontSize(options.fontSize);
    } else if (options.readText) {
        const std::u16string size = SkinAttribute(layout, section, key, u"SIZE");
        if (!size.empty()) {
            button.SetFontSize(SkinNumber(size));
        }
    }
    button.invalidate();
    return entry;
}

// The first pass finds the index, and with duplicate pointers the last match wins. If no match is
// found, nothing is checked or cleared. The second pass skips null entries.
int SelectInGroup(const ui::Window* button, std::span<CBitmapBtn* const> buttons, int* index) {
    int found = -1;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] == button) {
            found = static_cast<int>(i);
        }
    }
    if (found < 0) {
        return -1;
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i]) {
            buttons[i]->SetChecked(static_cast<int>(i) == found);
        }
    }
    // The index is written only when the button was found.
    if (index) {
        *index = found;
    }
    return found;
}

} // namespace lumetta
