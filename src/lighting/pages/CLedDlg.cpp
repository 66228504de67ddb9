/*
 * Runs the LED page: the key buttons, nine effect pages plus the customization and multi-layer
 * pages, the mode list, the profile drop-down and the colour controls. It routes each user action
 * into model functions on the current profile of store. switchProfile and selectEffect are the
 * main entry points, and each ends in refreshView. refreshView stops the timers, builds a preview
 * from the profile, shows it on the keys, restarts the timers and resets the colour controls.
 * Commands go through device(), which falls back to NoKeyboard without a channel, and preview
 * refreshes also use NoKeyboard while held_ says the keyboard already holds the profile.
 */
#include "lighting/pages/CLedDlg.h"

#include "lighting/model/EffectList.h"
#include "lighting/model/KeyMapLoader.h"
#include "lighting/model/ProfileEffect.h"
#include "lighting/pages/CurrentColor.h"
#include "lighting/pages/KeyActions.h"
#include "lighting/pages/ListSwatch.h"
#include "lighting/pages/ModeList.h"
#include "lighting/preview/EffectColors.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/TextFormat.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"
#include "profiles/ProfileFiles.h"
#include "skin/files/FunctionDisplayName.h"
#include "skin/files/SkinLookup.h"
#include "skin/files/SkinStore.h"
#include "skin/files/Utf16Text.h"
#include "skin/text/SkinText.h"
#include "skin/widgets/ColorNotify.h"
#include "skin/widgets/ColorPickerMode.h"
#include "skin/widgets/CreateSkinButton.h"
#include "skin/widgets/CreateSkinSlider.h"
#include "skin/widgets/MessageWindowFlag.h"
#include "skin/widgets/SkinMessages.h"
#include "skin/widgets/SkinPictures.h"
#include "skin/widgets/WidgetMessages.h"

#include <algorithm>
#include <utility>

namespace lumetta {

namespace {

constexpr std::u16string_view LED = u"LED";
constexpr int CAPTION_FORMAT = 1 | 4 | 32;
constexpr ui::MessageId PROFILE_CHANGED = 2926;
// Posted to itself: the value editor is closed once it has finished reporting.
constexpr ui::MessageId CLOSE_EDITOR = 0x0400 + 0x7E2;
constexpr int SLIDER_R_ID = 1000;
constexpr int SLIDER_G_ID = 1001;
constexpr int SLIDER_B_ID = 1002;
// Profile menu items carry this base plus the profile index, which keeps them apart from effect
// codes in onMenuSelect; profile 2 is item 1538.
constexpr int PROFILE_ITEM_BASE = 1536;
// pages_[i] is built for PAGES[i], so this order is the order of pages_.
constexpr EffectPage PAGES[EFFECT_PAGE_COUNT] = {
    EffectPage::STATIC, EffectPage::BREATHING, EffectPage::WAVE,
    EffectPage::SNAKE,  EffectPage::RAINDROP,  EffectPage::REACTIVE,
    EffectPage::RIPPLE, EffectPage::AURORA,    EffectPage::COLOR_CYCLING,
};

gfx::Rect toRect(const SkinRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

SkinRect layoutRect(std::u16string_view key) {
    return ParseSkinRect(SkinValue(SkinStore::Process().Layout(), LED, key));
}

int attributeNumber(std::u16string_view section, std::u16string_view key,
                    std::u16string_view attribute, int fallback) {
    const std::u16string text =
        SkinAttribute(SkinStore::Process().Layout(), section, key, attribute);
    // An absent attribute yields the fallback, so callers pass -1 or a control's current value to
    // keep its default.
    return text.empty() ? fallback : int(SkinNumber(text));
}

bool is(const ui::Window& control, ui::WindowHandle sender) {
    return control.exists() && control.handle() == sender;
}

// onMenuSelect takes menu items in this range as effect codes.
bool isEffectCode(int value) {
    return value >= 0x1000 && value <= 0x100F;
}

// Appends a slash when one is missing, so "x" becomes "x/"; an empty folder stays empty.
std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

} // namespace

// Stands in for the channel while none is given: every command is skipped, as the channel skips
// them without a keyboard.
class CLedDlg::NoKeyboard : public CommandCatalogue {
public:
    // Never connected; Transact leaves the report untouched and returns 1.
    bool isConnected() const override { return false; }
    int Transact(CommandReport&) override { return 1; }
};

// The selection callbacks work as a pair. show draws what the band would do on a copy of the
// shown-key table and repaints only the keys that changed. apply writes the change through
// device() into the profile.
CLedDlg::CLedDlg()
    : noKeyboard_(std::make_unique<NoKeyboard>()),
      selection_(*this, keys_.geometry(),
                 {.show =
                      [this](SelectionMode mode, const KeyFlags& covered) {
                          // A copy, so comparing it with keys_.shown() finds exactly the keys that
                          // showSelection changed.
                          KeyShowTable table = keys_.shown();
                          showSelection(profile(), paintContext(), mode, covered, table, pending_);
                          for (int key = 0; key < keys_.keyCount(); ++key) {
                              if (!(table[key] == keys_.shown()[key])) {
                                  keys_.showKey(key, table[key]);
                              }
                          }
                      },
                  .apply =
                      [this](SelectionMode mode, const KeyFlags& covered) {
                          const PaintContext context = paintContext();
                          applySelection(device(), profile(), context, mode, covered, keys_.shown(),
                                         pending_);
                          // On the customize page the preset buttons follow the chosen memory's
                          // kind instead of a preview refresh.
                          if (context.shown == EffectCode::CUSTOMIZE) {
                              customization.setPresetChoice(
                                  chosenMemory(profile().baseLayer, memory_).presetKind);
                          } else {
                              refreshPreview();
                          }
                      }}),
      timers_(*this, generator_,
              {.paintCycle =
                   [this](Color color) {
                       // Each cycle step repaints every key with the colour that the profile and
                       // current layer give it for this step.
                       keys_.paintCycle(color, [this](int key) {
                           return colorCycleKey(profile(), multiLayer.currentLayer(), key);
                       });
                   },
               .paintingSuspended =
                   [this] {
                       // Cycle painting pauses while the new-effect dialog is open, while a band
                       // is being dragged, or while the message window flag is set.
                       return newEffectOpen_ || selection_.active() || MessageWindowFlag::IsSet();
                   },
               .repaintKeys = [this] { keys_.repaintPending(); }}) {
    section = std::u16string(LED);
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        // All slots are filled before any window exists, so effectPage and bindPages never meet an
        // empty slot.
        pages_[i] = std::make_unique<CEffectDlg>(PAGES[i]);
    }
}

CLedDlg::~CLedDlg() {
    // Destroying the window in the body runs its teardown while every member is still alive.
    destroyWindow();
}

CommandCatalogue& CLedDlg::device() {
    // Without a channel every command goes to NoKeyboard, so callers never test for a missing
    // keyboard.
    return channel ? *channel : *noKeyboard_;
}

EffectCode CLedDlg::shownEffect() const {
    // With no store, NONE is reported.
    return store ? store->profiles[store->currentProfile].shownEffect : EffectCode::NONE;
}

// CUSTOMIZE and MULTILAYER have their own pages; any other code maps to an effect page, or to
// nullptr when no page carries it.
CSubDlg* CLedDlg::shownPage() const {
    const EffectCode shown = shownEffect();
    if (shown == EffectCode::CUSTOMIZE) {
        // The const_casts let a const query return the member pages as mutable pointers.
        return const_cast<CCustomizationDlg*>(&customization);
    }
    if (shown == EffectCode::MULTILAYER) {
        return const_cast<CMultiLayerDlg*>(&multiLayer);
    }
    return effectPage(shown);
}

CEffectDlg* CLedDlg::effectPage(EffectCode code) const {
    for (const auto& page : pages_) {
        if (page->shape().effect == code) {
            return page.get();
        }
    }
    return nullptr;
}

PaintContext CLedDlg::paintContext() const {
    return {shownEffect(), memory_, paintColor_, multiLayer.currentLayer(),
            multiLayer.editsBackground()};
}

PreviewView CLedDlg::previewView() const {
    const CSubDlg* page = shownPage();
    return {memory_, paintColor_, multiLayer.currentLayer(), page && page->editsBackground()};
}

bool CLedDlg::selectionAllowed() const {
    return lumetta::selectionAllowed(shownEffect(), multiLayer.currentLayer());
}

// A copy of the codes in the same order as the mode list's rows.
std::vector<EffectCode> CLedDlg::modeItems() const {
    return modeItems_;
}

// ---------------------------------------------------------------------------------------------
// Creation and the key map

bool CLedDlg::onInitDialog() {
    // Normalised before the base dialog sets up, so every later use has the slash, including the
    // copies handed to the pages.
    skinFolder = withSlash(skinFolder);
    return CBaseDlg::onInitDialog();
}

void CLedDlg::LoadSkin() {
    CBaseDlg::LoadSkin();
    // The keyboard area and header rectangles are read right after the base skin, since painting
    // and invalidation use them.
    keys_.setKeyboardArea(toRect(layoutRect(u"RECT_KEYBOARD")));
    headerModeRect_ = toRect(layoutRect(u"BMP_SEL_LED_MODE"));
    headerZoneRect_ = toRect(layoutRect(u"BMP_SEL_LED_ZONE"));
}

// Of the hover, pressed and disabled pictures only the pressed one's zone header stays, for
// painting; a key-map load reads them again to cut the new key buttons' looks.
void CLedDlg::ReleaseStatePictures() {
    // Only the part of the zone header that lies inside the pressed picture is kept. When the two
    // do not overlap, the previous headerZone_ stays.
    const gfx::Rect zone = headerZoneRect_.intersected(down.bounds());
    if (!zone.empty()) {
        headerZone_ = down.crop(zone);
        headerZoneAt_ = zone.topLeft();
    }
    CBaseDlg::ReleaseStatePictures();
}

void CLedDlg::CreateControls() {
    const SkinButtonOptions plain{};
    const SkinButtonOptions captioned{.readText = true, .textFormat = CAPTION_FORMAT};
    CreateSkinButton(upButton, LED, u"BUTTON_MODE_UP", context, *this, plain);
    CreateSkinButton(downButton, LED, u"BUTTON_MODE_DOWN", context, *this, plain);
    CreateSkinButton(addButton, LED, u"BUTTON_MODE_ADD", context, *this, plain);
    CreateSkinButton(delButton, LED, u"BUTTON_MODE_DEL", context, *this, plain);
    CreateSkinButton(memory1Button, LED, u"BUTTON_CM_1", context, *this, captioned);
    CreateSkinButton(memory2Button, LED, u"BUTTON_CM_2", context, *this, captioned);
    CreateSkinButton(saveButton, LED, u"BUTTON_SAVE", context, *this, captioned);
    // These show what the page writes into them, in the face and size their entries name.
    const auto valueButton = [&](CBitmapBtn& button, std::u16string_view key, int format) {
        CreateSkinButton(button, LED, key, context, *this, {.textFormat = format});
        XmlDoc& layout = SkinStore::Process().Layout();
        const std::u16string face = SkinAttribute(layout, LED, key, u"FONT");
        if (!face.empty()) {
            button.SetFontFace(face);
        }
        // SIZE overrides the font size; without it the button keeps its current size.
        button.SetFontSize(attributeNumber(LED, key, u"SIZE", button.GetFontSize()));
    };
    valueButton(profileButton, u"BUTTON_SEL_PROFILE", 4 | 32);
    for (auto [button, key] : {std::pair{&editR, u"EDIT_R"}, std::pair{&editG, u"EDIT_G"},
                               std::pair{&editB, u"EDIT_B"}, std::pair{&editRGB, u"EDIT_RGB"}}) {
        valueButton(*button, key, CAPTION_FORMAT);
    }

    const std::filesystem::path folder =
        SkinStore::Process().ProgramFolder() / "Skins" / skinFolder;
    const SliderThumbFiles thumbs{folder / "Silder.png", folder / "Silder.png",
                                  folder / "Silder.png"};
    const int height = SkinNumber(SkinValue(SkinStore::Process().Layout(), LED, u"SLIDER_HEIGHT"));
    // The channel sliders run 0..255, and their ids are the ones onSlider accepts.
    for (auto [slider, id, key] : {std::tuple{&sliderR, SLIDER_R_ID, u"SLIDER_R"},
                                   std::tuple{&sliderG, SLIDER_G_ID, u"SLIDER_G"},
                                   std::tuple{&sliderB, SLIDER_B_ID, u"SLIDER_B"}}) {
        CreateSkinSlider(*slider, id, context, LED, key, 255, *this, thumbs, false);
        if (height > 0) {
            slider->resize({slider->size().width, height});
        }
    }

    selector.Create(toRect(layoutRect(u"BUTTON_SEL_BRIGHTNESS")), *this);
    colorSlider.Create(toRect(layoutRect(u"SLIDER_RGB")), *this, GTColorSliderWnd::kControlId,
                       GTColorSliderWnd::kDefaultStyle & ~GTColorSliderWnd::kHorizontal);
    well.Create(toRect(layoutRect(u"BUTTON_COLOR")), *this);
    // windowProc accepts WM_COLOR_CHANGED only when it comes from the selector, so the linked
    // slider and well change colour through it.
    selector.LinkSlider(&colorSlider);
    selector.LinkWell(&well);
    colorSlider.LinkSelector(&selector);
    selector.SetMode(pickermode::Hue, 1000, 1000);
    colorSlider.SetMode(pickermode::Hue | pickermode::Reversed);

    const SkinRect list = layoutRect(u"LIST_NAME");
    modeList.SetPictures({folder / "CheckR.jpg", folder / "Checked.jpg", folder / "Checked.jpg",
                          folder / "CheckR.jpg"});
    modeList.x = list.left;
    modeList.y = list.top;
    // A missing list attribute gives -1 and is left to the list to handle, except OFFSETX, which
    // defaults to 0.
    modeList.visibleRows = attributeNumber(LED, u"LIST_NAME", u"ITEM_NUM", -1);
    modeList.rowHeight = attributeNumber(LED, u"LIST_NAME", u"ITEM_HEIGHT", -1);
    modeList.rowTextOffset = attributeNumber(LED, u"LIST_NAME", u"OFFSETX", 0);
    modeList.rowFontSize = attributeNumber(LED, u"LIST_NAME", u"SIZE", -1);
    modeList.textColor =
        gfx::SysColor(attributeNumber(LED, u"LIST_NAME", u"COLOR", int(modeList.textColor)));
    modeList.Create(ui::templates::EmptyChild, this);

    // The pages must exist before the key map loads and the profile is switched, because
    // switchProfile binds the pages and shows one of them.
    createPages();
    keyMapLoader_.loadKeyMap(1, SkinStore::Process().ProgramFolder() / "Skins" / skinFolder, this);
    memory1Button.SetChecked(true);
    if (store) {
        switchProfile(store->currentProfile);
    }
    // The well is created and linked to the selector but stays hidden.
    well.hide();
}

void CLedDlg::createPages() {
    const gfx::Rect area = toRect(layoutRect(u"SUB_DLG"));
    // Only the shown effect's page is seen; the others read their pictures when first shown.
    const auto place = [&](CSubDlg& page) {
        page.deferLooks = true;
        page.skinFolder = skinFolder;
        page.channel = channel;
        page.CreateAsChild(ui::templates::EmptyChild, this);
        page.moveTo(area.topLeft());
        page.backgroundOffset = {-area.left, -area.top};
        page.hide();
    };
    for (auto& page : pages_) {
        place(*page);
    }
    // The check happens at click time through this page's confirmPreset, so a handler set later
    // still counts; without one, no preset replaces colours.
    customization.confirmPreset = [this] { return confirmPreset && confirmPreset(); };
    customization.setPaintColor(paintColor_);
    place(customization);
    // The multi-layer page uses the new-effect dialog in layer mode. newEffectOpen_ pauses cycle
    // painting while it runs, and anything but END_NEW yields an empty list.
    multiLayer.chooseLayers = [this](LayerRecord& layer) {
        CNewEffectDlg dialog;
        dialog.layer = &layer;
        dialog.layerMode = true;
        dialog.skinFolder = skinFolder;
        newEffectOpen_ = true;
        // When runNewEffect is set, it replaces the modal run.
        const int end = runNewEffect ? runNewEffect(dialog) : dialog.runModal(this);
        newEffectOpen_ = false;
        return end == CNewEffectDlg::END_NEW ? dialog.chosen() : std::vector<EffectCode>{};
    };
    place(multiLayer);
}

void CLedDlg::loadKeyMap(int layoutType) {
    keyMapLoader_.loadKeyMap(layoutType,
                             SkinStore::Process().ProgramFolder() / "Skins" / skinFolder, this);
}

void CLedDlg::beginKeyButtons(const std::filesystem::path& folder) {
    // The timers stop first, so no cycle paints keys that are about to be replaced.
    timers_.stop();
    SkinStore& skin = SkinStore::Process();
    gfx::Surface picture;
    LoadPictureFile(folder / Utf16ToUtf8(SkinValue(skin.Skins(), LED, u"NORMAL")), picture);
    // If the layout's NORMAL picture cannot be read, the previous background stays, with its
    // captions.
    if (!picture.empty()) {
        background = std::move(picture);
        gfx::Painter painter(background);
        painter.setTextColor(0x000000C8);
        const gfx::TextFormat format =
            gfx::TextFormat::Left | gfx::TextFormat::VCenter | gfx::TextFormat::SingleLine;
        DrawSkinString(painter, LED, u"STR_SELECT_PROFILE", 0, 0, format);
        painter.setTextColor(0);
        DrawSkinString(painter, LED, u"STR_LED_MODE", 0, 0, format);
        DrawSkinString(painter, LED, u"STR_LED_ZONE", 0, 0, format);
    }
    // Each layout's keycaps lie where its keys are: the key buttons cut their hover and pressed
    // faces from the layout folder's own pictures, or from the size folder's when it has none.
    // Both are read here whatever the page still holds, as a layout loaded before may have left
    // its own; the rest of the state pictures are read as for any dialog.
    const std::filesystem::path sizeFolder = skin.ProgramFolder() / "Skins" / skinFolder;
    for (auto [key, look] : {std::pair{u"OVER", &over}, std::pair{u"DOWN", &down}}) {
        const std::string name = Utf16ToUtf8(SkinValue(skin.Skins(), LED, key));
        if (name.empty()) {
            continue;
        }
        std::error_code absent;
        // The layout folder's picture is used when it exists and loads with result 0; otherwise
        // the size folder's copy is read into the same surface.
        if (!std::filesystem::exists(folder / name, absent) ||
            LoadPictureFile(folder / name, *look) != 0) {
            LoadPictureFile(sizeFolder / name, *look);
        }
    }
    // keys_.begin runs only after the over, down and other state pictures are loaded.
    LoadStatePictures();
    keys_.begin(folder);
}

void CLedDlg::placeKeyButton(int keyIndex, const SkinRect& keyRect, const SkinRect& pageRect) {
    keys_.place(keyIndex, toRect(keyRect), toRect(pageRect), context);
}

void CLedDlg::endKeyButtons() {
    keys_.end();
    // The state pictures are released only when the window exists and its looks are loaded.
    if (exists() && LooksLoaded()) {
        ReleaseStatePictures();
    }
    invalidate();
    // The new keys show the record; the keyboard is not told anything. A keyboard of another
    // layout arrives before it is set up and read, and the record then still holds what the
    // files said, which must never reach its profiles.
    if (store && exists()) {
        refreshView(*noKeyboard_);
    }
}

// ---------------------------------------------------------------------------------------------
// Profiles, effects and the preview

void CLedDlg::switchProfile(int index) {
    if (!store) {
        return;
    }
    // Any index is clamped into 0..PROFILE_COUNT-1, so -3 selects profile 0.
    store->currentProfile = static_cast<std::uint8_t>(std::clamp(index, 0, PROFILE_COUNT - 1));
    // Asked before the pages are bound: binding sorts the layer list, which the keyboard does
    // not keep.
    const bool held = savedStore && profile() == savedStore->profiles[store->currentProfile];
    // The old held copy is dropped before binding and a new one is taken after it, from the bound
    // profile, so later comparisons see the record as binding left it.
    held_.reset();
    labelProfileButton();
    bindPages();
    if (ui::Window* target = parent()) {
        // Tells the parent the new profile index, with this window's handle in wParam.
        target->post(PROFILE_CHANGED, ui::WParam(handle().value()), store->currentProfile);
    }
    if (held) {
        held_ = std::make_unique<ProfileRecord>(profile());
    }
    // Shows the profile's own shown effect, which also resyncs the list, the keyboard and the
    // preview.
    selectEffect(profile().shownEffect);
}

// True only while the profile still equals the copy taken when it matched the saved store. The
// first difference drops the copy until the next switchProfile takes a new one.
bool CLedDlg::keyboardHoldsProfile() {
    if (held_ && profile() == *held_) {
        return true;
    }
    held_.reset();
    return false;
}

void CLedDlg::labelProfileButton() {
    const std::u16string label =
        profileLabel(profile().name, store->currentProfile,
                     SkinStore::Process().StringValue(u"MAIN", u"STR_PROFILE"));
    profileButton.SetText(label, attributeNumber(LED, u"BUTTON_SEL_PROFILE", u"OFFSETX", 0));
}

// Effect pages edit the base layer and the multi-layer page edits the multi-layer; each Bind
// refreshes only when its pointer changes.
void CLedDlg::bindPages() {
    for (auto& page : pages_) {
        page->Bind(&profile().baseLayer);
    }
    multiLayer.Bind(&profile().multiLayer);
}

void CLedDlg::selectEffect(EffectCode code) {
    if (!store) {
        return;
    }
    // The model records the choice first; the list, the keyboard and the preview then follow the
    // profile.
    chooseEffect(profile(), code);
    syncModeList();
    // A keyboard that still holds the profile is only told which effect to show; otherwise the
    // preview is sent with the chosen memory.
    if (keyboardHoldsProfile()) {
        selectHeldEffect(device(), profile());
    } else {
        previewSelect(device(), profile(), memory_);
    }
    refreshPreview();
    const bool customize = code == EffectCode::CUSTOMIZE;
    // The header is invalidated only when entering or leaving customize, because paint picks the
    // zone or mode header from customizeShown_.
    if (customize != customizeShown_) {
        customizeShown_ = customize;
        invalidate(headerModeRect_.united(headerZoneRect_));
    }
    showShownPage();
    updateModeButtons();
}

void CLedDlg::showShownPage() {
    const EffectCode shown = shownEffect();
    for (auto& page : pages_) {
        page->show(page->shape().effect == shown);
    }
    customization.show(shown == EffectCode::CUSTOMIZE);
    multiLayer.show(shown == EffectCode::MULTILAYER);
}

void CLedDlg::refreshPreview() {
    // While the keyboard holds the profile the preview goes to NoKeyboard, so the keyboard keeps
    // what it has.
    refreshView(keyboardHoldsProfile() ? *noKeyboard_ : device());
}

void CLedDlg::refreshView(CommandCatalogue& target) {
    if (!store || !exists()) {
        return;
    }
    // The timers stop before the preview is rebuilt and restart with the new one, so no cycle runs
    // on old keys.
    timers_.stop();
    const EffectCode shown = shownEffect();
    if (shown == EffectCode::MULTILAYER) {
        // The multi-layer page refreshes before the preview is built; the other pages refresh
        // after it.
        multiLayer.refresh();
    }
    lastPreview_ = lumetta::refreshPreview(target, profile(), previewView(), generator_);
    // On customize the preset buttons follow the memory's kind, and setPresetChoice is called only
    // when the two differ.
    if (shown == EffectCode::CUSTOMIZE) {
        const PresetKind kind = chosenMemory(profile().baseLayer, memory_).presetKind;
        if (kind != customization.presetChoice()) {
            customization.setPresetChoice(kind);
        }
    } else if (CSubDlg* page = shownPage(); page && shown != EffectCode::MULTILAYER) {
        page->refresh();
    }
    keys_.show(lastPreview_.keys, lastPreview_.keysVisible);
    timers_.start(lastPreview_);

    colorControlsEnabled_ = lastPreview_.colorControlsEnabled;
    // The R, G and B value buttons are also unchecked while disabled.
    for (CBitmapBtn* button : {&editR, &editG, &editB}) {
        button->enable(colorControlsEnabled_);
        if (!colorControlsEnabled_) {
            button->SetChecked(false);
        }
    }
    for (ui::Window* control : std::initializer_list<ui::Window*>{
             &editRGB, &sliderR, &sliderG, &sliderB, &selector, &well, &colorSlider}) {
        control->enable(colorControlsEnabled_);
    }
    // Passes the preview's edited colour to the controls and writes it back into the profile.
    setCurrentColor(lastPreview_.editedColor);
}

void CLedDlg::setCurrentColor(Color color) {
    currentColor_ = color;
    // While a colour change is being handled the controls already show it and are not set again.
    if (!handlingColor_) {
        showColorControls(color);
    }
    if (!store) {
        return;
    }
    const PaintContext context = paintContext();
    // The colour is stored according to the shown effect, whether its page edits the background,
    // and the current layer; the customization page then gets paintColor_.
    storeCurrentColor(profile(), context.shown, shownPage() && shownPage()->editsBackground(),
                      context.layer, color, paintColor_);
    customization.setPaintColor(paintColor_);
    refreshModeSwatches();
}

void CLedDlg::showColorControls(Color color) {
    // The flag is saved and restored, so a call nested inside onColorControlsChanged leaves it
    // set.
    const bool wasHandling = handlingColor_;
    handlingColor_ = true; // the pickers report what they are set to; that is no user change
    editR.SetText(channelText(colorRed(color)));
    editG.SetText(channelText(colorGreen(color)));
    editB.SetText(channelText(colorBlue(color)));
    editRGB.SetText(hexText(color));
    sliderR.SetPos(colorRed(color));
    sliderG.SetPos(colorGreen(color));
    sliderB.SetPos(colorBlue(color));
    // The selector is set only when its colour differs from the new one.
    if (selector.exists() && selector.Color() != color) {
        selector.SetColor(color);
    }
    well.SetColor(color);
    handlingColor_ = wasHandling;
}

void CLedDlg::onColorControlsChanged(Color color) {
    // Reports caused by showColorControls or by this handler itself are dropped.
    if (handlingColor_) {
        return;
    }
    handlingColor_ = true;
    editR.SetText(channelText(colorRed(color)));
    editG.SetText(channelText(colorGreen(color)));
    editB.SetText(channelText(colorBlue(color)));
    editRGB.SetText(hexText(color));
    sliderR.SetPos(colorRed(color));
    sliderG.SetPos(colorGreen(color));
    sliderB.SetPos(colorBlue(color));
    setCurrentColor(color);
    // On the customize page a colour change does not refresh the preview.
    if (shownEffect() != EffectCode::CUSTOMIZE) {
        refreshPreview();
    }
    handlingColor_ = false;
}

void CLedDlg::onSlider(int id, int position) {
    if (id != SLIDER_R_ID && id != SLIDER_G_ID && id != SLIDER_B_ID) {
        return;
    }
    // The position is clamped to 0..255 and replaces only that slider's channel, so G at 300
    // becomes 255.
    setCurrentColor(withSliderChannel(currentColor_, id, std::clamp(position, 0, 255)));
    if (shownEffect() != EffectCode::CUSTOMIZE) {
        refreshPreview();
    }
}

// ---------------------------------------------------------------------------------------------
// The mode list

void CLedDlg::syncModeList() {
    const LayerRecord& base = profile().baseLayer;
    // The list is rebuilt only when it no longer matches the base layer. Its scroll position and
    // selection are kept, with the selection clamped to the new length: row 5 in a 3-row list
    // becomes row 2.
    if (!modeListMatches(base, modeItems_)) {
        const int top = modeList.TopIndex();
        // No selection (-1) counts as row 0.
        const int selected = std::max(modeList.Selection(), 0);
        modeItems_.clear();
        modeList.RemoveAllItems();
        XmlDoc& strings = SkinStore::Process().Strings();
        for (const EffectCode code : listedEffects(base)) {
            modeItems_.push_back(code);
            BMPMENUINFO item;
            item.name = BMPMENUINFO::Fit(FunctionDisplayName(strings, std::uint32_t(toInt(code))));
            item.itemData = toInt(code);
            item.enabled = 1;
            modeList.AddItem(item);
        }
        if (modeList.exists()) {
            placeRowSwatches(modeList);
            modeList.SetTopItem(top);
            if (!modeItems_.empty()) {
                modeList.SetSelection(std::min(selected, int(modeItems_.size()) - 1), false);
            }
        }
    }
    refreshModeSwatches();
    // The shown effect's row is selected when it is listed, whether or not the list was rebuilt.
    const auto found = std::find(modeItems_.begin(), modeItems_.end(), shownEffect());
    if (found != modeItems_.end() && modeList.exists()) {
        modeList.SetSelection(int(found - modeItems_.begin()), true);
    }
    addButton.enable(canAddMode(base));
}

void CLedDlg::refreshModeSwatches() {
    if (!store || !modeList.exists()) {
        return;
    }
    const LayerRecord& base = profile().baseLayer;
    // Only rows whose swatch changed, as setItemSwatch reports, are written back.
    for (int i = 0; i < int(modeItems_.size()); ++i) {
        const BMPMENUINFO* shown = modeList.Item(i);
        if (!shown) {
            continue;
        }
        BMPMENUINFO item = *shown;
        if (setItemSwatch(item, modeSwatch(base, modeItems_[std::size_t(i)]))) {
            modeList.SetItem(i, item);
        }
    }
}

void CLedDlg::updateModeButtons() {
    const ModeButtons buttons =
        modeButtons(profile().baseLayer, shownEffect(), modeList.Selection());
    upButton.enable(buttons.up);
    downButton.enable(buttons.down);
    delButton.enable(buttons.del);
    addButton.enable(canAddMode(profile().baseLayer));
}

void CLedDlg::onModeButton(CBitmapBtn& button) {
    LayerRecord& base = profile().baseLayer;
    const int selected = modeList.Selection();
    if (&button == &addButton) {
        addModes();
        return;
    }
    if (&button == &delButton) {
        // A negative result means nothing was deleted; otherwise it is the row to show next.
        const int next = deleteMode(base, selected);
        if (next >= 0) {
            syncModeList();
            modeList.SetSelection(next, true);
            selectEffect(base.effectList[next]);
        }
        return;
    }
    // Up and down share one path; a negative result means nothing moved.
    const int next =
        &button == &upButton ? moveModeUp(base, selected) : moveModeDown(base, selected);
    if (next < 0) {
        return;
    }
    syncModeList();
    modeList.SetSelection(next, true);
    // A move keeps the same effect shown, so only the keyboard and the preview are resent, without
    // selectEffect.
    previewSelect(device(), profile(), memory_);
    refreshPreview();
    updateModeButtons();
}

void CLedDlg::addModes() {
    CNewEffectDlg dialog;
    dialog.layer = &profile().baseLayer;
    dialog.layerMode = false;
    dialog.skinFolder = skinFolder;
    newEffectOpen_ = true;
    const int end = runNewEffect ? runNewEffect(dialog) : dialog.runModal(this);
    newEffectOpen_ = false;
    if (end != CNewEffectDlg::END_NEW) {
        return;
    }
    LayerRecord& base = profile().baseLayer;
    // The chosen effects go in at the selected row; last is the row of the last one inserted, or
    // negative when none was.
    const int last = insertModes(base, modeList.Selection(), dialog.chosen());
    if (last < 0) {
        return;
    }
    syncModeList();
    modeList.SetSelection(last, true);
    selectEffect(base.effectList[last]);
}

// ---------------------------------------------------------------------------------------------
// Drop-down, value editor, save

void CLedDlg::toggleProfileMenu() {
    // The open state noted when the press reached the button also counts, in case the menu closed
    // between the press and the click, so a second click closes it rather than reopening it.
    const bool wasOpen = menuOpenAtPress_ || (profileMenu_ && profileMenu_->exists());
    menuOpenAtPress_ = false;
    if (wasOpen) {
        closeDropDown();
        return;
    }
    profileMenu_ = std::make_unique<CBtnMenu>(this);
    CBtnMenu& menu = *profileMenu_;
    const std::filesystem::path picture =
        SkinStore::Process().ProgramFolder() / "Skins" / skinFolder / "SubMenu.jpg";
    menu.SetPictures({picture, picture, picture, picture});
    menu.visibleRows = attributeNumber(LED, u"LIST_FUNC", u"ITEM_NUM", -1);
    menu.rowHeight = attributeNumber(LED, u"LIST_FUNC", u"ITEM_HEIGHT", -1);
    menu.rowTextOffset = attributeNumber(LED, u"LIST_FUNC", u"OFFSETX", 0);
    menu.rowFontSize = attributeNumber(LED, u"LIST_FUNC", u"SIZE", -1);
    const gfx::Rect button = profileButton.screenRect();
    // The menu opens below the profile button in screen coordinates, shifted right by
    // OFFSET_MENU_X.
    menu.x = button.left + attributeNumber(LED, u"LIST_FUNC", u"OFFSET_MENU_X", 0);
    menu.y = button.bottom;
    const std::u16string profileText = SkinStore::Process().StringValue(u"MAIN", u"STR_PROFILE");
    for (int i = 0; i < PROFILE_COUNT; ++i) {
        BMPMENUINFO item;
        item.name = BMPMENUINFO::Fit(profileLabel(store->profiles[i].name, i, profileText));
        item.itemData = PROFILE_ITEM_BASE + i;
        item.enabled = 1;
        menu.AddItem(item);
    }
    menu.Create(ui::templates::EmptyPopup, this);
    // The current profile's row is selected when the menu opens.
    menu.SetSelection(store->currentProfile, true);
}

void CLedDlg::closeDropDown() {
    if (profileMenu_) {
        profileMenu_->destroyWindow();
        profileMenu_.reset();
    }
}

void CLedDlg::openValueEditor(CBitmapBtn& button) {
    // A click on a value button while an edit is active ends that edit instead of opening another.
    if (editor_ && editor_->Active()) {
        editor_->EndEdit(true);
        return;
    }
    editor_.reset(); // one that has ended and waits to be closed
    editing_ = &button;
    editor_ = std::make_unique<CRename>();
    CRename& editor = *editor_;
    editor.owner = this;
    editor.numeric = true;
    editor.minValue = 0;
    // Values are whole numbers from 0 to 255 with at most three digits.
    editor.maxValue = 255;
    editor.maxLength = 3;
    editor.fontFace = SkinAttribute(SkinStore::Process().Layout(), LED, u"EDIT_R", u"FONT");
    editor.fontHeight = attributeNumber(LED, u"EDIT_R", u"SIZE", editor.fontHeight);
    editor.Create(*this, button.rect());
    editor.SetBackgroundPicture(background, button.rect());
    editor.SetText(button.GetText());
    editor.BeginEdit(0, 0);
}

void CLedDlg::onEditDone(ui::WindowHandle from) {
    // Only the current editor's report counts, and only once, since editing_ is cleared below.
    if (!editor_ || !editor_->exists() || editor_->handle() != from || !editing_) {
        return;
    }
    // An emptied value reads as 0.
    const std::u16string& typed = editor_->GetText();
    editing_->SetText(typed.empty() ? std::u16string(1, u'0') : typed);
    editing_ = nullptr;
    editor_->hide();
    post(CLOSE_EDITOR);
    // The colour is rebuilt from all three value buttons, so the edited channel combines with the
    // other two.
    setCurrentColor(colorFromTexts(editR.GetText(), editG.GetText(), editB.GetText()));
    // Switching to the same profile rebinds and reselects its shown effect, which redraws the
    // page.
    switchProfile(store->currentProfile);
}

void CLedDlg::save() {
    if (!store) {
        return;
    }
    bool diskWritten = true;
    // Without a profileBase no disk write is tried, and the disk copy counts as written.
    if (!profileBase.empty()) {
        const FilesWritten written = saveProfileStore(profileBase, *store);
        if (!written) {
            diskWritten = false;
            const std::string text = "The profiles could not be written to disk:\n" +
                                     describeWriteFailures(written.failures) +
                                     "\nThe keyboard is written all the same; the disk copy "
                                     "was not written, and the profiles count as unsaved.";
            // When tellWriteFailure is set, it replaces the message box.
            if (tellWriteFailure) {
                tellWriteFailure(text);
            } else {
                ui::messageBox(this, text, "Lumetta", ui::MessageBoxIcon::Error);
            }
        }
    }
    if (ui::Window* target = parent()) {
        // The parent is asked to write the keyboard in every case; SAVE_DISK_FAILED in wParam
        // tells it that the disk write failed.
        target->post(WM_SAVE_TO_DEVICE, diskWritten ? 0 : SAVE_DISK_FAILED, 0);
    }
}

void CLedDlg::chooseMemory(CustomMemory memory) {
    // The chosen memory is sent as the keyboard's first one: it is no longer what it holds.
    held_.reset();
    memory_ = memory;
    memory1Button.SetChecked(memory == CustomMemory::MEMORY1);
    memory2Button.SetChecked(memory == CustomMemory::MEMORY2);
    // Choosing either memory always shows the customize effect.
    selectEffect(EffectCode::CUSTOMIZE);
}

// ---------------------------------------------------------------------------------------------
// Keys and the rubber band

void CLedDlg::onKeyCommand(int keyIndex, int code) {
    if (selection_.active()) {
        selection_.release(); // a press that never moved: the release is this click
    }
    const PaintContext context = paintContext();
    // Right and middle clicks always refresh the preview, a left click refreshes only when
    // leftClickKey reports a change, and any other code does nothing.
    if (code == SKIN_NOTIFY_RCLICK) {
        rightClickKey(profile(), context, keyIndex);
    } else if (code == SKIN_NOTIFY_MCLICK) {
        // A middle click makes the key's colour current when it has one.
        if (const std::optional<Color> picked = middleClickKey(profile(), context, keyIndex)) {
            setCurrentColor(*picked);
        }
    } else if (code == ui::notify::Clicked) {
        if (!leftClickKey(profile(), context, keyIndex)) {
            return;
        }
    } else {
        return;
    }
    refreshPreview();
}

bool CLedDlg::beginSelection(SelectionMode mode) {
    closeDropDown();
    const ui::Desktop* desktop = ui::Desktop::current();
    // No band starts without a desktop to read the cursor from, or without a store.
    if (!desktop || !store) {
        return false;
    }
    // The band starts at the cursor's current position, in page coordinates.
    return selection_.press(mode, screenToClient(desktop->cursorPos()), selectionAllowed());
}

void CLedDlg::onButtonDown(ui::MouseButton button, gfx::Point p, unsigned keys) {
    closeDropDown();
    // Left drags paint and right drags clear; a press that starts a band is not passed on to the
    // base dialog.
    if (button == ui::MouseButton::Left || button == ui::MouseButton::Right) {
        const SelectionMode mode =
            button == ui::MouseButton::Left ? SelectionMode::PAINT : SelectionMode::CLEAR;
        if (store && selection_.press(mode, p, selectionAllowed())) {
            return;
        }
    }
    CBaseDlg::onButtonDown(button, p, keys);
}

void CLedDlg::onMouseMove(gfx::Point p, unsigned keys) {
    // Moves extend the band only while a mouse button is still held.
    if ((keys & (ui::mk::LButton | ui::mk::RButton)) != 0 && selection_.active()) {
        selection_.move(p, selectionAllowed());
    }
    CBaseDlg::onMouseMove(p, keys);
}

void CLedDlg::onButtonUp(ui::MouseButton button, gfx::Point p, unsigned keys) {
    if (selection_.active()) {
        const RubberBand& band = selection_.band();
        // The mode is copied before release ends the band.
        const SelectionMode mode = band.mode();
        // A band without width or height covers no key: it is a click on the key it began on,
        // which the key itself no longer sees once the page holds the mouse.
        if (!selection_.release()) {
            // keyAt gives a negative index when the anchor lies on no key.
            if (const int key = keys_.geometry().keyAt(band.anchor()); key >= 0) {
                onKeyCommand(key, mode == SelectionMode::PAINT ? ui::notify::Clicked
                                                               : SKIN_NOTIFY_RCLICK);
            } else {
                refreshView(*noKeyboard_); // the keys the band passed show the record again
            }
        }
    }
    CBaseDlg::onButtonUp(button, p, keys);
}

bool CLedDlg::preTranslateMessage(ui::Window& target, ui::MessageId id, ui::WParam wParam,
                                  ui::LParam lParam) {
    // A press anywhere on the page or its pages closes the profile drop-down (its own button
    // toggles it instead).
    if ((id == ui::msg::LButtonDown || id == ui::msg::RButtonDown) && profileMenu_ &&
        &target != &profileButton && target.isWithin(*this)) {
        closeDropDown();
    }
    if (id == ui::msg::LButtonDown && &target == &profileButton) {
        // Notes whether the menu was open at this press, for toggleProfileMenu.
        menuOpenAtPress_ = profileMenu_ && profileMenu_->exists();
    }
    // A band begun on a key: the key holds the mouse until the band first moves, so its moves
    // are the band's.
    if (id == ui::msg::MouseMove && &target != this && selection_.active() &&
        (wParam & (ui::mk::LButton | ui::mk::RButton)) != 0 && keys_.keyIndexOf(&target) >= 0) {
        // Key-relative points are shifted by the key's top-left into page coordinates: (5, 3) on a
        // key at (100, 40) becomes (105, 43).
        const gfx::Point p = ui::unpackPoint(lParam);
        const gfx::Point origin = target.rect().topLeft();
        selection_.move({p.x + origin.x, p.y + origin.y}, selectionAllowed());
    }
    return CBaseDlg::preTranslateMessage(target, id, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Painting, commands, messages

void CLedDlg::paint(gfx::Painter& painter) {
    // Painting order: the background, then the header, then the band's frame. On customize the
    // header is the cropped pressed zone header when there is one; otherwise it is the zone or
    // mode rectangle of the background.
    painter.copy(background, {0, 0});
    if (customizeShown_ && !headerZone_.empty()) {
        painter.copy(headerZone_, headerZoneAt_);
    } else if (const gfx::Rect header = customizeShown_ ? headerZoneRect_ : headerModeRect_;
               !header.empty()) {
        painter.copy(background, header, header.topLeft());
    }
    selection_.paintFrame(painter);
}

void CLedDlg::onCommand(int id, int code, ui::WindowHandle sender) {
    if (is(profileButton, sender)) {
        toggleProfileMenu();
        return;
    }
    closeDropDown();
    // Key buttons take every notification code; the other controls take clicks only.
    if (const int key = keys_.keyIndexOf(ui::Window::fromHandle(sender)); key >= 0) {
        onKeyCommand(key, code);
        return;
    }
    if (code != ui::notify::Clicked) {
        return;
    }
    if (is(upButton, sender) || is(downButton, sender) || is(addButton, sender) ||
        is(delButton, sender)) {
        // sender was just matched to one of the four mode buttons, each a CBitmapBtn.
        onModeButton(*static_cast<CBitmapBtn*>(ui::Window::fromHandle(sender)));
    } else if (is(memory1Button, sender)) {
        chooseMemory(CustomMemory::MEMORY1);
    } else if (is(memory2Button, sender)) {
        chooseMemory(CustomMemory::MEMORY2);
    } else if (is(saveButton, sender)) {
        save();
    } else if (is(editR, sender) || is(editG, sender) || is(editB, sender)) {
        openValueEditor(*static_cast<CBitmapBtn*>(ui::Window::fromHandle(sender)));
    } else {
        CBaseDlg::onCommand(id, code, sender);
    }
}

void CLedDlg::onEffectChanged() {
    if (!store) {
        return;
    }
    if (shownEffect() == EffectCode::CUSTOMIZE) {
        // On customize the preset choice becomes the chosen memory's colours before the preview
        // refreshes.
        applyPresetChoice(chosenMemory(profile().baseLayer, memory_), customization.presetChoice());
    }
    refreshPreview();
}

void CLedDlg::onMenuSelect(ui::WParam, ui::LParam lParam) {
    closeDropDown();
    // The item id sits in lParam's high 16 bits, so lParam 0x06010000 gives 1537, which is profile
    // 1.
    const int item = int(std::uint32_t(lParam) >> 16);
    if (item >= PROFILE_ITEM_BASE && item < PROFILE_ITEM_BASE + PROFILE_COUNT) {
        switchProfile(item - PROFILE_ITEM_BASE);
    } else if (isEffectCode(item)) {
        selectEffect(static_cast<EffectCode>(item));
    }
}

ui::LResult CLedDlg::windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) {
    switch (id) {
    case WM_EFFECT_CHANGED:
        onEffectChanged();
        return 0;
    case WM_SLIDER_MOVED:
        onSlider(static_cast<int>(lParam), static_cast<int>(wParam));
        return 0;
    case WM_BUTTON_LEFT_DOWN:
        beginSelection(SelectionMode::PAINT);
        return 0;
    case WM_BUTTON_RIGHT:
        if (lParam == 1) {
            beginSelection(SelectionMode::CLEAR);
        }
        return 0;
    case WM_MENU_SELECT:
        onMenuSelect(wParam, lParam);
        return 0;
    case WM_EDIT_DONE:
        onEditDone(ui::handleFromParam(wParam));
        return 0;
    case WM_COLOR_CHANGED:
        // lParam points to the notice; only notices from the selector count.
        if (const auto* note = reinterpret_cast<const ColorNotify*>(lParam)) {
            if (note->sender == selector.handle()) {
                onColorControlsChanged(note->color);
            }
        }
        return 0;
    case CLOSE_EDITOR:
        // The editor is freed only once it has stopped; an edit begun in the meantime keeps its
        // editor.
        if (editor_ && !editor_->Active()) {
            editor_.reset();
        }
        return 0;
    default:
        return CBaseDlg::windowProc(id, wParam, lParam);
    }
}

void CLedDlg::onTimer(ui::TimerId id) {
    // Timers the cycle helper does not claim go to the base dialog, and so does every timer when
    // there is no store.
    if (!store || !timers_.onTimer(id, profile())) {
        CBaseDlg::onTimer(id);
    }
}

void CLedDlg::onDestroy() {
    // The timers stop, the drop-down closes and the editor is freed before the base teardown runs.
    timers_.stop();
    closeDropDown();
    editor_.reset();
    CBaseDlg::onDestroy();
}

} // namespace lumetta
