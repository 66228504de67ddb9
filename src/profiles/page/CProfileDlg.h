#pragma once

#include "device/channel/CommandCatalogue.h"
#include "lighting/model/ProfileStore.h"
#include "skin/widgets/CBaseDlg.h"
#include "skin/widgets/CBitmapBtn.h"
#include "skin/widgets/CRename.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace lumetta {

// The profile page: the six profiles as check-style buttons (the current one checked) and four
// actions on the current profile: export it to a file, import a file into it, rename it in
// place, and reset it to its defaults on the keyboard. Choosing, importing and resetting are
// told to the parent (the main window) by message; nothing is sent to the keyboard here except
// a new name.
class CProfileDlg : public CBaseDlg {
public:
    static constexpr int NAME_LENGTH = 16;
    // Characters a profile name may not hold (it becomes a file name), checked in this order.
    static constexpr std::u16string_view FORBIDDEN = u"\\/:*?\"<>|";
    static constexpr int ACTION_EXPORT = 0;
    static constexpr int ACTION_IMPORT = 1;
    static constexpr int ACTION_RENAME = 2;
    static constexpr int ACTION_DEFAULT = 3;

    CProfileDlg();
    ~CProfileDlg() override;

    // Set by the main window before the page is created.
    CommandCatalogue* channel = nullptr;
    ProfileStore* store = nullptr;
    ProfileStore* savedStore = nullptr;
    // The folder of the six profile files.
    std::filesystem::path profileBase;
    // Where the file dialogs start.
    std::filesystem::path startFolder;
    // The message and question windows belong to the main window: skin and button section,
    // message key, and whether the question is asked over the dimming overlay. Returns the
    // window's end code (1 confirmed). Unset: nothing is shown and every question is declined.
    std::function<int(std::u16string_view section, std::u16string_view messageKey, bool overlay)>
        ask;

    // Tells the user why a file was not imported; unset: the platform's message box.
    std::function<void(const std::string& text)> refuseImport;

    std::array<CBitmapBtn, 4> actionButtons;
    std::array<CBitmapBtn, 6> profileButtons;
    int editorInsetX = 0;
    int editorInsetY = 0;

    // Checks the current profile's button and sets the six captions.
    void refreshButtons();
    // A profile's caption: its name, or the "STR_PROFILE" text followed by its number.
    std::u16string caption(int profile) const;
    // The open in-place editor, or null.
    CRename* editor() const { return editor_.get(); }

    void chooseProfile(int profile);
    void exportProfile();
    void importProfile();
    void beginRename();
    void resetProfile();

protected:
    bool onInitDialog() override;
    void LoadSkin() override;
    void CreateControls() override;
    void onCommand(int id, int code, ui::WindowHandle control) override;
    ui::LResult windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) override;
    void onOk() override {}
    void onCancel() override {}

private:
    void finishRename();
    void tellParent(core::MessageId id, ui::WParam wParam, ui::LParam lParam);
    int current() const;

    std::unique_ptr<CRename> editor_;
};

} // namespace lumetta
