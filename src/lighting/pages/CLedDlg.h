#pragma once

#include "device/channel/CommandCatalogue.h"
#include "lighting/keys/KeyButtons.h"
#include "lighting/keys/KeySelection.h"
#include "lighting/model/KeyButtonHost.h"
#include "lighting/model/KeyMapLoader.h"
#include "lighting/model/ProfileStore.h"
#include "lighting/pages/CCustomizationDlg.h"
#include "lighting/pages/CEffectDlg.h"
#include "lighting/pages/CMultiLayerDlg.h"
#include "lighting/pages/CNewEffectDlg.h"
#include "lighting/pages/SelectionPaint.h"
#include "lighting/preview/ColorCycleGenerator.h"
#include "lighting/preview/LivePreview.h"
#include "lighting/preview/PreviewTimers.h"
#include "skin/widgets/CBaseDlg.h"
#include "skin/widgets/CBitmapBtn.h"
#include "skin/widgets/CBtnMenu.h"
#include "skin/widgets/CPngHSliderBar.h"
#include "skin/widgets/CRename.h"
#include "skin/widgets/GTColorSelectorWnd.h"
#include "skin/widgets/GTColorSliderWnd.h"
#include "skin/widgets/GTColorWellWnd.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace lumetta {

// The lighting page: the keyboard picture with one colour button per key, the colour controls,
// the LED mode list of the current profile, the customization-memory buttons, the profile
// selector and the save button, and the effect pages, of which the shown effect's is visible.
// Everything the user changes goes into the current profile of the store and is previewed on
// the keyboard at once.
//
// Hosting: set store (and channel, profileBase, the hooks), set skinFolder, then
// CreateAsChild(ui::templates::EmptyChild, mainWindow) and moveTo the page's place. The page
// loads the key map of layout 1 and switches to the store's current profile on creation.
class CLedDlg : public CBaseDlg, public KeyButtonHost {
public:
    CLedDlg();
    ~CLedDlg() override;

    // The records being edited; must be set before the page is created.
    ProfileStore* store = nullptr;
    // The command channel; null (or a closed one) previews nothing.
    CommandCatalogue* channel = nullptr;
    // The copy of the store the keyboard was last read into or written from. A profile shown
    // while it still equals its copy there is what the keyboard holds: the keyboard is set to
    // show it, and none of its lighting is sent (the record cannot hold all the keyboard keeps,
    // so sending it back would change the keyboard). Null: every switch previews.
    const ProfileStore* savedStore = nullptr;
    // Where BUTTON_SAVE writes the profile files; empty writes none.
    std::filesystem::path profileBase;
    // The wParam of WM_SAVE_TO_DEVICE when the profile files could not be written: the keyboard
    // is written all the same, but the profiles stay unsaved.
    static constexpr ui::WParam SAVE_DISK_FAILED = 1;
    // Tells the user that files could not be written; unset: the platform's message box.
    std::function<void(const std::string& text)> tellWriteFailure;

    // Asks before a ready-made colour set replaces painted colours (true: go ahead).
    std::function<bool()> confirmPreset;
    // Runs the new-effect dialog modally and returns its end code; tests answer it here.
    std::function<int(CNewEffectDlg&)> runNewEffect;

    // Builds the key map of a layout (1 US, 2 EU, 3 JP) and the key buttons; nothing when that
    // layout is already loaded. The main window calls this when a keyboard arrives.
    void loadKeyMap(int layoutType);
    // Makes profile `index` current, re-binds the pages and shows its effect.
    void switchProfile(int index);
    // Shows effect `code` (and makes it the active one unless it is CUSTOMIZE).
    void selectEffect(EffectCode code);
    // Previews the shown effect and shows it on the keys and the colour controls.
    void refreshPreview();
    // The colour every colour control shows, written where the shown effect keeps it.
    void setCurrentColor(Color color);
    // Chooses customization memory 1 or 2 and shows CUSTOMIZE.
    void chooseMemory(CustomMemory memory);
    // Writes the profiles to disk and asks the main window to write them to the keyboard.
    void save();

    ProfileRecord& profile() { return store->profiles[store->currentProfile]; }
    Color currentColor() const { return currentColor_; }
    Color paintColor() const { return paintColor_; }
    CustomMemory memory() const { return memory_; }
    const PreviewOutcome& lastPreview() const { return lastPreview_; }
    const KeyButtons& keys() const { return keys_; }
    const KeySelection& selection() const { return selection_; }
    const ColorCycleGenerator& generator() const { return generator_; }
    bool animating() const { return timers_.animating(); }
    // The effect page shown for the current effect, or null.
    CSubDlg* shownPage() const;
    CEffectDlg* effectPage(EffectCode code) const;
    CBtnMenu* profileMenu() const { return profileMenu_.get(); }
    CRename* valueEditor() const { return editor_.get(); }
    // Mode-list items the menu shows, in order.
    std::vector<EffectCode> modeItems() const;

    // Controls, for the main window's tests and for screenshots.
    CBtnMenu modeList{this};
    CBitmapBtn upButton, downButton, addButton, delButton;
    CBitmapBtn memory1Button, memory2Button, profileButton, saveButton;
    CBitmapBtn editR, editG, editB, editRGB;
    CPngHSliderBar sliderR, sliderG, sliderB;
    GTColorSelectorWnd selector;
    GTColorSliderWnd colorSlider;
    GTColorWellWnd well;
    CCustomizationDlg customization;
    CMultiLayerDlg multiLayer;

    // KeyButtonHost: the key-map loader rebuilds the key buttons through these.
    void beginKeyButtons(const std::filesystem::path& folder) override;
    void placeKeyButton(int keyIndex, const SkinRect& keyRect, const SkinRect& pageRect) override;
    void endKeyButtons() override;

protected:
    bool onInitDialog() override;
    void LoadSkin() override;
    void ReleaseStatePictures() override;
    void CreateControls() override;
    void paint(gfx::Painter& painter) override;
    void onCommand(int id, int code, ui::WindowHandle sender) override;
    ui::LResult windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) override;
    void onTimer(ui::TimerId id) override;
    void onButtonDown(ui::MouseButton button, gfx::Point p, unsigned keys) override;
    void onMouseMove(gfx::Point p, unsigned keys) override;
    void onButtonUp(ui::MouseButton button, gfx::Point p, unsigned keys) override;
    bool preTranslateMessage(ui::Window& target, ui::MessageId id, ui::WParam wParam,
                             ui::LParam lParam) override;
    void onDestroy() override;

private:
    class NoKeyboard;

    CommandCatalogue& device();
    // Shows the shown effect on the keys and the colour controls, previewing it on `target`.
    void refreshView(CommandCatalogue& target);
    PaintContext paintContext() const;
    PreviewView previewView() const;
    bool selectionAllowed() const;
    EffectCode shownEffect() const;

    void createPages();
    void bindPages();
    // Whether the current profile is still as the keyboard holds it (see savedStore); once it
    // differs, it is previewed from then on.
    bool keyboardHoldsProfile();
    void showShownPage();
    void syncModeList();
    void refreshModeSwatches();
    void updateModeButtons();
    void labelProfileButton();
    void drawHeader(gfx::Painter& painter);

    void onColorControlsChanged(Color color);
    void showColorControls(Color color);
    void onSlider(int id, int position);
    void openValueEditor(CBitmapBtn& button);
    void onEditDone(ui::WindowHandle editor);
    void onKeyCommand(int keyIndex, int code);
    void onModeButton(CBitmapBtn& button);
    void addModes();
    void toggleProfileMenu();
    void closeDropDown();
    bool beginSelection(SelectionMode mode);
    void onEffectChanged();
    void onMenuSelect(ui::WParam wParam, ui::LParam lParam);

    std::unique_ptr<NoKeyboard> noKeyboard_;
    // The page's own loader over the process-wide key map: it rebuilds the key buttons whenever
    // the layout differs from the one the page shows.
    KeyMapLoader keyMapLoader_;
    KeyButtons keys_{*this};
    KeySelection selection_;
    ColorCycleGenerator generator_;
    PreviewTimers timers_;
    std::array<std::unique_ptr<CEffectDlg>, EFFECT_PAGE_COUNT> pages_;
    std::unique_ptr<CBtnMenu> profileMenu_;
    // The drop-down was open when its button was pressed: the press closes it (the menu loses
    // the focus), and the click that follows must not open it again.
    bool menuOpenAtPress_ = false;
    std::unique_ptr<CRename> editor_;
    CBitmapBtn* editing_ = nullptr;
    gfx::Surface pageOver_, pageDown_, pageDisabled_;
    // The zone header of the pressed picture, shown while CUSTOMIZE is.
    gfx::Surface headerZone_;
    gfx::Point headerZoneAt_;
    gfx::Rect headerModeRect_, headerZoneRect_;
    // The current profile as it was shown while the keyboard held it, until it changes.
    std::unique_ptr<ProfileRecord> held_;
    PendingLayers pending_{};
    PreviewOutcome lastPreview_;
    Color currentColor_ = 0;
    Color paintColor_ = INITIAL_PAINT_COLOR;
    CustomMemory memory_ = CustomMemory::MEMORY1;
    bool colorControlsEnabled_ = true;
    bool handlingColor_ = false;
    bool customizeShown_ = false;
    bool newEffectOpen_ = false;
    std::vector<EffectCode> modeItems_;
};

} // namespace lumetta
