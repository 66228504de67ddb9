#pragma once

#include "device/channel/CommandCatalogue.h"
#include "lighting/model/ProfileStore.h"
#include "platform/filedialogs/FileDialog.h"
#include "skin/widgets/CBaseDlg.h"
#include "skin/widgets/CBitmapBtn.h"
#include "skin/widgets/CRename.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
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

    // Tells the user why an import, an export or a rename did not go through (a file refused,
    // a file that could not be written); unset: the platform's message box.
    std::function<void(const std::string& text)> tellProblem;
    // Runs a file dialog and gives the chosen path; unset: the platform's file dialog.
    std::function<std::optional<std::filesystem::path>(const filedialogs::FileDialogRequest&)>
        runDialog;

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
    // The file name export proposes for a profile caption: characters that cannot stand in a
    // file name replaced, short enough for the file system with the extension.
    static std::string exportFileName(std::u16string_view caption);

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
    void renameTo(int profile, const std::u16string& text);
    int commitOnKeyboard(int profile);
    void tell(const std::string& text);
    std::optional<std::filesystem::path> chooseFile(const filedialogs::FileDialogRequest& request);
    void tellParent(core::MessageId id, ui::WParam wParam, ui::LParam lParam);
    int current() const;

    std::unique_ptr<CRename> editor_;
    // The profile the open editor renames: the one current when it opened, whatever the
    // keyboard switches to meanwhile.
    int renameProfile_ = -1;
};

} // namespace lumetta
