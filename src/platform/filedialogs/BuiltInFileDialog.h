#pragma once

#include "platform/filedialogs/FileDialog.h"
#include "platform/filedialogs/FileList.h"
#include "platform/ui/Dialog.h"

#include <filesystem>
#include <optional>
#include <string>

namespace lumetta::ui {
class EditField;
}

namespace lumetta::filedialogs {

// The dialog of our own for desktops without a file chooser: a caption to drag it by, the folder
// it looks in with its parent one click away (Up), the folder's sub-folders and the files of its
// types to choose from (a double click opens a folder), a field holding the whole path (the
// start folder and the offered name, the name selected), the types it is for, OK and Cancel. OK
// adds the default extension and checks the choice as Windows' dialogs do: a file to open must
// exist, a file to save needs an existing folder, and replacing a file is confirmed first.
class BuiltInFileDialog final : public ui::Dialog {
public:
    static constexpr int kFieldId = 1100;
    static constexpr int kTypesId = 1101;
    static constexpr int kFolderId = 1102;
    static constexpr int kUpId = 1103;
    static constexpr int kListId = 1104;
    // Posted to itself once shown: the field takes the focus (showing gives it to the dialog).
    static constexpr ui::MessageId kFocusField = 0x0401;

    explicit BuiltInFileDialog(FileDialogRequest request);

    std::optional<std::filesystem::path> run(ui::Window* owner);
    ui::EditField* field() const { return field_; }
    FileList* list() const { return list_; }
    const std::filesystem::path& folder() const { return folder_; }

protected:
    bool onInitDialog() override;
    ui::LResult windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) override;
    void onOk() override;
    void paint(gfx::Painter& painter) override;
    void onButtonDown(ui::MouseButton button, gfx::Point p, unsigned keys) override;
    void onCommand(int id, int code, ui::WindowHandle control) override;

private:
    // The path the field names, or none (with a message shown) when it cannot be chosen.
    std::optional<std::filesystem::path> check(const std::string& text);
    // Lists the folder and points the field into it, keeping the name typed so far.
    void showFolder(const std::filesystem::path& folder);
    // The field's text with a name in the current folder, the name's stem selected.
    void offerName(const std::string& name);

    FileDialogRequest request_;
    std::optional<std::filesystem::path> chosen_;
    ui::EditField* field_ = nullptr;
    FileList* list_ = nullptr;
    std::filesystem::path folder_;
};

// A question with Yes and No, of the same make as the message box; true for Yes.
bool askYesNo(ui::Window* owner, const std::string& text, const std::string& caption);

} // namespace lumetta::filedialogs
