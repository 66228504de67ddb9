/*
 * Drives the customization page's four preset buttons as a radio group over one PresetKind choice
 * and keeps its colour well showing the paint colour. A button's index doubles as its PresetKind
 * value, and refresh checks the button whose index equals the choice. A click goes through choose,
 * which may ask confirmPreset before switching and then calls notifyChanged.
 */
#include "lighting/pages/CCustomizationDlg.h"

#include "platform/gfx/TextFormat.h"
#include "skin/files/SkinLookup.h"
#include "skin/files/SkinStore.h"
#include "skin/text/SkinText.h"
#include "skin/widgets/CreateSkinButton.h"

namespace lumetta {

namespace {

constexpr int CAPTION_FORMAT = 1 | 4 | 32;
// Index i is cast to PresetKind in refresh and choose, so these keys must stay in PresetKind
// order.
constexpr std::u16string_view PRESET_KEYS[] = {u"BUTTON_CUSTOM_COLOR", u"BUTTON_WASD",
                                               u"BUTTON_ARROW_KEY", u"BUTTON_COLOR_PALETTE"};

} // namespace

CCustomizationDlg::CCustomizationDlg() {
    section = u"LED_CUSTOMIZATION";
}

void CCustomizationDlg::CreateControls() {
    for (std::size_t i = 0; i < presetButtons.size(); ++i) {
        CBitmapBtn& button = presetButtons[i];
        CreateSkinButton(button, section, PRESET_KEYS[i], context, *this,
                         {.readText = true, .textFormat = CAPTION_FORMAT});
        button.SetCaptionColors({.normal = 0x000000FF, .hot = 0x00FFFFFF});
    }
    // The well's rectangle is the layout's BUTTON_COLOR entry shifted by the page's context
    // offset, the same shift the skin buttons get.
    const SkinRect r =
        ParseSkinRect(SkinValue(SkinStore::Process().Layout(), section, u"BUTTON_COLOR"));
    well.Create(
        {r.left + context.dx, r.top + context.dy, r.right + context.dx, r.bottom + context.dy},
        *this);
    // Applies a colour that setPaintColor stored before the well existed.
    well.SetColor(paintColor_);
    refresh();
}

void CCustomizationDlg::DrawSkin(gfx::Painter& painter) {
    DrawSkinString(painter, section, u"STR_DEFAULT_SET", 0, 0,
                   gfx::TextFormat::Left | gfx::TextFormat::VCenter | gfx::TextFormat::SingleLine);
}

void CCustomizationDlg::setPresetChoice(PresetKind kind) {
    choice_ = kind;
    refresh();
}

void CCustomizationDlg::setPaintColor(Color color) {
    paintColor_ = color;
    // Before CreateControls the colour is only kept, and CreateControls applies it later.
    if (well.exists()) {
        well.SetColor(color);
    }
}

void CCustomizationDlg::refresh() {
    for (std::size_t i = 0; i < presetButtons.size(); ++i) {
        if (presetButtons[i].exists()) {
            presetButtons[i].SetChecked(static_cast<PresetKind>(i) == choice_);
        }
    }
}

void CCustomizationDlg::choose(int index) {
    const auto kind = static_cast<PresetKind>(index);
    // A switch to CUSTOM, or a click on the kind already chosen, needs no confirmation. Any other
    // change goes ahead only when confirmPreset is set and returns true.
    if (kind != PresetKind::CUSTOM && kind != choice_ && !(confirmPreset && confirmPreset())) {
        refresh(); // the current choice's button is pressed again
        return;
    }
    choice_ = kind;
    refresh();
    // Reached only for accepted choices, including a second click on the button already chosen.
    notifyChanged();
}

void CCustomizationDlg::onCommand(int id, int code, ui::WindowHandle sender) {
    for (std::size_t i = 0; i < presetButtons.size(); ++i) {
        if (presetButtons[i].exists() && presetButtons[i].handle() == sender) {
            choose(static_cast<int>(i));
            return;
        }
    }
    CSubDlg::onCommand(id, code, sender);
}

} // namespace lumetta
