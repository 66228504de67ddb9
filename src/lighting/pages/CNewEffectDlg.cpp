/*
 * Runs the modal dialog that offers effects to add, as a multi-select check list. onInitDialog
 * fills checks_ from newEffectChoices for the caller's layer and layerMode before the base
 * initialisation. CreateControls then lists checks_.codes(), in that order. Row clicks arrive as
 * WM_MENU_SELECT and go through checks_.click, and the row's check mark is copied back from
 * checks_. New, Return, Cancel, Close and Escape end the dialog with END_NEW or END_CANCEL, and
 * the caller reads chosen().
 */
#include "lighting/pages/CNewEffectDlg.h"

#include "lighting/pages/CheckListLooks.h"
#include "platform/display/Key.h"
#include "platform/ui/DialogTemplate.h"
#include "skin/files/FunctionDisplayName.h"
#include "skin/files/SkinLookup.h"
#include "skin/files/SkinStore.h"
#include "skin/widgets/CreateSkinButton.h"
#include "skin/widgets/WidgetMessages.h"

namespace lumetta {

namespace {

constexpr int CAPTION_FORMAT = 1 | 4 | 32;

// The list's rows, number of rows and row height from the layout entry LIST_NAME.
struct ListEntry {
    SkinRect rect;
    int rows = -1;
    int rowHeight = -1;
    int offsetX = 0;
    int fontSize = -1;
    int checkWidth = 0; // the check-box column LIST_SUB_MODE_CHECK, from the list's left
};

// All values come from the LIST_NAME layout entry, with -1 meaning unset (0 for OFFSETX).
// checkWidth runs from the list's left to the check-box entry's right, e.g. list left 10 and check
// right 40 give 30. It is 0 when the check box ends at or before the list's left.
ListEntry listEntry(std::u16string_view section) {
    XmlDoc& layout = SkinStore::Process().Layout();
    ListEntry entry;
    entry.rect = ParseSkinRect(SkinValue(layout, section, u"LIST_NAME"));
    const auto number = [&](std::u16string_view attribute, int fallback) {
        const std::u16string text = SkinAttribute(layout, section, u"LIST_NAME", attribute);
        return text.empty() ? fallback : int(SkinNumber(text));
    };
    entry.rows = number(u"ITEM_NUM", -1);
    entry.rowHeight = number(u"ITEM_HEIGHT", -1);
    entry.offsetX = number(u"OFFSETX", 0);
    entry.fontSize = number(u"SIZE", -1);
    const SkinRect check = ParseSkinRect(SkinValue(layout, section, u"LIST_SUB_MODE_CHECK"));
    entry.checkWidth = check.right > entry.rect.left ? check.right - entry.rect.left : 0;
    return entry;
}

} // namespace

CNewEffectDlg::CNewEffectDlg() {
    section = u"NewEffectDlg";
}

bool CNewEffectDlg::onInitDialog() {
    // checks_ must be filled before the base initialisation, because CreateControls reads
    // checks_.codes().
    checks_ = NewEffectChecks(newEffectChoices(layer, layerMode));
    setTitle("Lumetta – New effect");
    // The main window closes its secondary windows by this role when it ends.
    setRole("Lumetta WARN_DLG");
    CBaseDlg::onInitDialog();
    // Centred on the owner if there is one, else on the parent.
    centerOn(owner() ? owner() : parent());
    return true;
}

void CNewEffectDlg::CreateControls() {
    CreateSkinButton(newButton, section, u"BUTTON_NEW", context, *this,
                     {.readText = true, .textFormat = CAPTION_FORMAT});
    CreateSkinButton(cancelButton, section, u"BUTTON_CANCEL", context, *this,
                     {.readText = true, .textFormat = CAPTION_FORMAT});
    CreateSkinButton(closeButton, section, u"BUTTON_CLOSE", context, *this);

    const ListEntry entry = listEntry(section);
    const gfx::Rect rect{entry.rect.left, entry.rect.top, entry.rect.right, entry.rect.bottom};
    // The rows show which effects are chosen with the check boxes of the LED page's list,
    // fitted to this wider list; the dialog's own pictures have no row looks.
    const CheckListLooks looks = CheckListLooks::load(
        SkinStore::Process().ProgramFolder() / "Skins" / skinFolder, rect.size(),
        entry.rowHeight > 0 ? entry.rowHeight : rect.height(), entry.checkWidth);
    if (!looks.empty()) {
        // Only the pressed slot shows the checked look; the source rect is the whole fitted
        // picture.
        list.SetPictures({&looks.unchecked, &looks.unchecked, &looks.checked, &looks.unchecked},
                         looks.unchecked.bounds());
    } else {
        list.SetPictures({&background, &over, &down, &disabled}, rect);
    }
    list.x = rect.left;
    list.y = rect.top;
    list.visibleRows = entry.rows;
    list.rowHeight = entry.rowHeight;
    list.rowTextOffset = entry.offsetX;
    list.rowFontSize = entry.fontSize;
    const std::u16string color =
        SkinAttribute(SkinStore::Process().Layout(), section, u"LIST_NAME", u"COLOR");
    if (!color.empty()) {
        list.textColor = gfx::SysColor(SkinNumber(color));
    }
    list.multiSelect = true;
    XmlDoc& strings = SkinStore::Process().Strings();
    // Each row's item data is its effect code; rows are added before the list window is created.
    for (const EffectCode code : checks_.codes()) {
        list.AddItem(FunctionDisplayName(strings, std::uint32_t(toInt(code))), toInt(code));
    }
    list.Create(ui::templates::EmptyChild, this);
    // With at least one offered effect, the first row starts selected, and checks_ receives the
    // first code through click with index -1, the same call windowProc makes for a row index
    // outside the list.
    if (!checks_.codes().empty()) {
        list.SetSelection(0, true);
        checks_.click(-1, checks_.codes().front());
    }
}

void CNewEffectDlg::DrawSkin(gfx::Painter&) {}

// Keys count only while the dialog runs modally. Return confirms only when New exists and is
// enabled, so a disabled New cannot be bypassed by the keyboard.
void CNewEffectDlg::AnswerKey(int key) {
    if (!isRunningModal()) {
        return;
    }
    if (key == display::key::Return && newButton.exists() && newButton.isEnabled()) {
        onOk();
    } else if (key == display::key::Escape) {
        onCancel();
    }
}

void CNewEffectDlg::onCommand(int id, int code, ui::WindowHandle sender) {
    if (newButton.exists() && sender == newButton.handle()) {
        onOk();
    } else if ((cancelButton.exists() && sender == cancelButton.handle()) ||
               (closeButton.exists() && sender == closeButton.handle())) {
        onCancel();
    } else {
        CBaseDlg::onCommand(id, code, sender);
    }
}

ui::LResult CNewEffectDlg::windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) {
    if (id == WM_MENU_SELECT) {
        // The row index comes from the high word of wParam and the effect code from the high 16
        // bits of lParam. An index at or past the row count reaches click as -1, and then no row
        // is redrawn.
        const int index = ui::highWord(wParam);
        const auto code = static_cast<EffectCode>(int(std::uint32_t(lParam) >> 16));
        const int count = int(checks_.codes().size());
        checks_.click(index < count ? index : -1, code);
        if (index >= 0 && index < count) {
            // The row's check mark is taken from checks_ after the click, so checks_ stays the
            // only record of what is chosen.
            list.SetChecked(index, checks_.checked(index));
            list.SetSelection(index, false);
        }
        return 0;
    }
    return CBaseDlg::windowProc(id, wParam, lParam);
}

} // namespace lumetta
