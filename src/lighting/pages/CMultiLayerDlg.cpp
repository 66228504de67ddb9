/*
 * Runs the page that edits a profile's multi-layer: a list of its layers, one settings sub-page
 * per effect page, and buttons that add and remove layers. The constructor builds every sub-page
 * object up front, and Bind points the page and all sub-pages at one LayerRecord. CreateControls
 * creates their windows, hidden, inside the SUB_DLG area. refresh and the add and delete paths
 * keep menu_ in step with the record through refreshLayerMenu, then rebuild the list rows and show
 * only the current layer's sub-page. Every change ends with WM_EFFECT_CHANGED reaching the parent,
 * either from notifyChanged or forwarded by windowProc.
 */
#include "lighting/pages/CMultiLayerDlg.h"

#include "lighting/pages/ListSwatch.h"
#include "lighting/pages/ModeList.h"
#include "lighting/preview/EffectColors.h"
#include "platform/gfx/TextFormat.h"
#include "platform/ui/DialogTemplate.h"
#include "skin/files/FunctionDisplayName.h"
#include "skin/files/SkinLookup.h"
#include "skin/files/SkinStore.h"
#include "skin/text/SkinText.h"
#include "skin/widgets/CreateSkinButton.h"
#include "skin/widgets/SkinPictures.h"
#include "skin/widgets/WidgetMessages.h"

#include <algorithm>

namespace lumetta {

namespace {

// One entry per slot of subPages_, in the order the sub-pages are constructed; subPage later finds
// a page by its shape's effect, not by its slot.
constexpr EffectPage SUB_PAGES[EFFECT_PAGE_COUNT] = {
    EffectPage::STATIC, EffectPage::BREATHING, EffectPage::WAVE,
    EffectPage::SNAKE,  EffectPage::RAINDROP,  EffectPage::REACTIVE,
    EffectPage::RIPPLE, EffectPage::AURORA,    EffectPage::COLOR_CYCLING,
};

// Reads one attribute of a layout entry as an integer; an empty text, as when the attribute is
// absent, gives `fallback`, e.g. a missing ITEM_NUM gives -1.
int attributeNumber(std::u16string_view section, std::u16string_view key,
                    std::u16string_view attribute, int fallback) {
    const std::u16string text =
        SkinAttribute(SkinStore::Process().Layout(), section, key, attribute);
    return text.empty() ? fallback : int(SkinNumber(text));
}

// The row carries the effect's display name, the effect code as itemData, and a swatch from
// modeSwatch for this layer, so refreshSwatches can rebuild a row and compare it with the one
// shown.
BMPMENUINFO layerItem(const LayerRecord& layer, EffectCode code) {
    BMPMENUINFO item;
    item.name = BMPMENUINFO::Fit(
        FunctionDisplayName(SkinStore::Process().Strings(), std::uint32_t(toInt(code))));
    item.itemData = toInt(code);
    item.enabled = 1;
    setItemSwatch(item, modeSwatch(layer, code));
    return item;
}

} // namespace

// Only the sub-page objects are made here; their windows come in CreateControls, after the parent
// window exists.
CMultiLayerDlg::CMultiLayerDlg() {
    section = u"MultiLayerDlg";
    for (std::size_t i = 0; i < subPages_.size(); ++i) {
        subPages_[i] = std::make_unique<CEffectDlg>(SUB_PAGES[i], true);
    }
}

CMultiLayerDlg::~CMultiLayerDlg() = default;

// Sub-pages are rebound on every call, but menu_ is cleared only when the record really changes,
// so rebinding the same record keeps the current layer. Before the window exists, refresh is left
// to CreateControls.
void CMultiLayerDlg::Bind(LayerRecord* multiLayer) {
    const bool changed = multiLayer != layer_;
    layer_ = multiLayer;
    for (auto& page : subPages_) {
        page->Bind(multiLayer);
    }
    if (changed) {
        menu_ = {};
    }
    if (exists()) {
        refresh();
    }
}

// Linear search on each sub-page's effect; null when no page matches, e.g. for CUSTOMIZE or NONE.
CEffectDlg* CMultiLayerDlg::subPage(EffectCode code) const {
    for (const auto& page : subPages_) {
        if (page->shape().effect == code) {
            return page.get();
        }
    }
    return nullptr;
}

// True only when the current layer has a sub-page, that layer may take a background colour, and
// the sub-page has chosen its background swatch.
bool CMultiLayerDlg::editsBackground() const {
    const EffectCode layer = currentLayer();
    const CEffectDlg* page = subPage(layer);
    return page && mayEditBackground(layer) && page->editsBackground();
}

void CMultiLayerDlg::CreateControls() {
    CreateSkinButton(addButton, section, u"BUTTON_MODE_ADD", context, *this);
    CreateSkinButton(delButton, section, u"BUTTON_MODE_DEL", context, *this);

    const SkinRect r =
        ParseSkinRect(SkinValue(SkinStore::Process().Layout(), section, u"LIST_NAME"));
    const gfx::Rect rect{r.left, r.top, r.right, r.bottom};
    // The rows are cut from the left of the list pictures the LED page's list uses, so both
    // lists look alike although this one is narrower.
    const std::filesystem::path folder =
        SkinStore::Process().ProgramFolder() / "Skins" / skinFolder;
    gfx::Surface unchecked, checked;
    LoadPictureFile(folder / "CheckR.jpg", unchecked);
    LoadPictureFile(folder / "Checked.jpg", checked);
    // Both pictures must load. If either is empty, the list falls back to the dialog's own
    // pictures over the whole list rect.
    if (!unchecked.empty() && !checked.empty()) {
        // Hover and pressed both take the checked look, normal and disabled the unchecked one; the
        // source rect starts at the picture's left edge and has the list's size.
        list.SetPictures({&unchecked, &checked, &checked, &unchecked},
                         {0, 0, rect.width(), rect.height()});
    } else {
        list.SetPictures({&background, &over, &down, &disabled}, rect);
    }
    list.x = rect.left;
    list.y = rect.top;
    // -1 leaves the row count, height and font size unset for the list; a missing COLOR keeps the
    // list's current text colour.
    list.visibleRows = attributeNumber(section, u"LIST_NAME", u"ITEM_NUM", -1);
    list.rowHeight = attributeNumber(section, u"LIST_NAME", u"ITEM_HEIGHT", -1);
    list.rowTextOffset = attributeNumber(section, u"LIST_NAME", u"OFFSETX", 0);
    list.rowFontSize = attributeNumber(section, u"LIST_NAME", u"SIZE", -1);
    list.textColor =
        gfx::SysColor(attributeNumber(section, u"LIST_NAME", u"COLOR", int(list.textColor)));
    list.Create(ui::templates::EmptyChild, this);

    // The sub-pages sit in the page's SUB_DLG area and draw their own pictures there.
    const SkinRect area =
        ParseSkinRect(SkinValue(SkinStore::Process().Layout(), section, u"SUB_DLG"));
    std::string subFolder = skinFolder;
    // Makes sure "Multi/" is appended as a sub-folder, e.g. "Dark" becomes "Dark/Multi/" and
    // "Dark/" stays "Dark/".
    if (!subFolder.empty() && subFolder.back() != '/') {
        subFolder += '/';
    }
    // Every sub-page sits at the same spot. backgroundOffset is its position negated, as CSubDlg
    // expects, and each starts hidden until showSubPage picks the current layer's page.
    for (auto& page : subPages_) {
        page->deferLooks = true;
        page->skinFolder = subFolder + "Multi/";
        page->fixedPictureFolder = skinFolder;
        page->channel = channel;
        page->CreateAsChild(ui::templates::EmptyChild, this);
        page->moveTo({area.left, area.top});
        page->backgroundOffset = {-area.left, -area.top};
        page->hide();
    }
    // An empty menu makes refresh rebuild the list from the record.
    menu_ = {};
    refresh();
}

void CMultiLayerDlg::DrawSkin(gfx::Painter& painter) {
    DrawSkinString(painter, section, u"STR_MULTI_MODE", 0, 0,
                   gfx::TextFormat::Left | gfx::TextFormat::VCenter | gfx::TextFormat::SingleLine);
}

// Rows follow menu_.items in order, so row i is menu_.items[i]; a negative selection leaves no row
// selected.
void CMultiLayerDlg::rebuildList() {
    if (!list.exists() || !layer_) {
        return;
    }
    list.RemoveAllItems();
    for (const EffectCode code : menu_.items) {
        list.AddItem(layerItem(*layer_, code));
    }
    placeRowSwatches(list);
    if (menu_.selected >= 0) {
        list.SetSelection(menu_.selected, true);
    }
    addButton.enable(canAddLayer(*layer_));
}

// At most one sub-page is shown, the one whose effect matches the current layer. With no current
// layer, or one without a page, all pages are hidden. Pages without a window are skipped.
void CMultiLayerDlg::showSubPage() {
    const EffectCode layer = currentLayer();
    for (auto& page : subPages_) {
        if (page->exists()) {
            page->show(page->shape().effect == layer);
        }
    }
}

// Rebuilds each row's item and replaces a shown row only when its swatch fill or mask differs, so
// rows whose colours did not change are left as they are.
void CMultiLayerDlg::refreshSwatches() {
    if (!list.exists() || !layer_) {
        return;
    }
    for (int i = 0; i < int(menu_.items.size()); ++i) {
        const BMPMENUINFO fresh = layerItem(*layer_, menu_.items[std::size_t(i)]);
        const BMPMENUINFO* shown = list.Item(i);
        if (shown && (shown->iconFill != fresh.iconFill || shown->iconMask != fresh.iconMask)) {
            list.SetItem(i, fresh);
        }
    }
}

void CMultiLayerDlg::refresh() {
    if (!layer_) {
        return;
    }
    // Rebuilds the rows and the visible sub-page only when refreshLayerMenu returns true. The
    // parent is told only when more than one layer is listed.
    if (refreshLayerMenu(*layer_, menu_)) {
        rebuildList();
        showSubPage();
        if (menu_.items.size() > 1) {
            notifyChanged();
        }
    }
    // The buttons and sub-pages are refreshed on every call, whether or not the menu changed.
    addButton.enable(canAddLayer(*layer_));
    delButton.enable(!menu_.items.empty());
    for (auto& page : subPages_) {
        page->refresh();
    }
    refreshSwatches();
}

void CMultiLayerDlg::selectLayer(EffectCode code) {
    // A code that is not in the list is ignored, with no notification.
    const auto found = std::find(menu_.items.begin(), menu_.items.end(), code);
    if (found == menu_.items.end()) {
        return;
    }
    menu_.selected = int(found - menu_.items.begin());
    if (list.exists()) {
        list.SetSelection(menu_.selected, true);
    }
    showSubPage();
    notifyChanged();
}

void CMultiLayerDlg::addLayers() {
    // Does nothing without a record or without a chooseLayers handler set by the owner.
    if (!layer_ || !chooseLayers) {
        return;
    }
    EffectCode last = EffectCode::NONE;
    // The last code that addLayer accepts becomes the current layer. If none is accepted, for
    // example when the chooser returns nothing, the page stays as it was.
    for (const EffectCode code : chooseLayers(*layer_)) {
        if (addLayer(*layer_, code)) {
            last = code;
        }
    }
    if (last == EffectCode::NONE) {
        return;
    }
    menu_.items = {}; // the list follows the sorted record
    refreshLayerMenu(*layer_, menu_);
    rebuildList();
    selectLayer(last);
}

// deleteLayer returns the layer to select next. If it returns the removed code itself, nothing
// changes. If it returns NONE, no layer remains: the selection clears, every sub-page hides and
// the parent is told.
void CMultiLayerDlg::deleteCurrentLayer() {
    if (!layer_ || menu_.items.empty()) {
        return;
    }
    const EffectCode removed = currentLayer();
    const EffectCode next = deleteLayer(*layer_, removed);
    if (next == removed) {
        return;
    }
    menu_.items = {};
    refreshLayerMenu(*layer_, menu_);
    rebuildList();
    delButton.enable(!menu_.items.empty());
    if (next == EffectCode::NONE) {
        menu_.selected = -1;
        showSubPage();
        notifyChanged();
        return;
    }
    selectLayer(next);
}

// Each button is checked for a window before its handle is compared with the sender.
void CMultiLayerDlg::onCommand(int id, int code, ui::WindowHandle sender) {
    if (addButton.exists() && sender == addButton.handle()) {
        addLayers();
    } else if (delButton.exists() && sender == delButton.handle()) {
        deleteCurrentLayer();
    } else {
        CSubDlg::onCommand(id, code, sender);
    }
}

ui::LResult CMultiLayerDlg::windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) {
    // The list reports the chosen row with the effect code in the high 16 bits of lParam. Only
    // codes from 0x1000 through 0x100F select a layer, and the message is consumed either way.
    if (id == WM_MENU_SELECT) {
        const auto code = static_cast<EffectCode>(int(std::uint32_t(lParam) >> 16));
        if (toInt(code) >= 0x1000 && toInt(code) <= 0x100F) {
            selectLayer(code);
        }
        return 0;
    }
    if (id == WM_EFFECT_CHANGED) {
        // From a sub-page, or a right click in the list (same number): the LED page previews.
        if (ui::Window* target = parent()) {
            // Posting, not sending, means the parent handles it after this message returns.
            target->post(WM_EFFECT_CHANGED, wParam, lParam);
        }
        return 0;
    }
    return CSubDlg::windowProc(id, wParam, lParam);
}

} // namespace lumetta
