#include "profiles/page/CProfileDlg.h"

#include "lighting/model/LayerDefaults.h"
#include "platform/filedialogs/FileDialog.h"
#include "platform/gfx/Painter.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/Utf16.h"
#include "platform/os/XdgFolders.h"
#include "platform/ui/MessageBox.h"
#include "profiles/IniDocument.h"
#include "profiles/ProfileFiles.h"
#include "profiles/page/ProfileMessages.h"
#include "skin/files/SkinLookup.h"
#include "skin/files/SkinRect.h"
#include "skin/files/SkinStore.h"
#include "skin/icons/SkinIcons.h"
#include "skin/text/SkinText.h"
#include "skin/widgets/CreateSkinButton.h"
#include "skin/widgets/WidgetMessages.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace lumetta {

namespace {

constexpr std::u16string_view ACTION_KEYS[] = {u"BUTTON_EXPORT", u"BUTTON_IMPORT", u"BUTTON_RENAME",
                                               u"BUTTON_DEFAULT"};
constexpr std::u16string_view FIRST_PROFILE_KEY = u"BUTTON_PROFILE_1";
constexpr const char* PROFILE_FILTER = "Profile File(*.Prf)|*.Prf|";
constexpr const char* PROFILE_EXTENSION = ".Prf";
constexpr gfx::SysColor LABEL_COLOR = 0x0000FF;
constexpr gfx::SysColor EDITOR_TEXT = 0xFFFFFF;
constexpr gfx::TextFormat LABEL_FORMAT =
    gfx::TextFormat::SingleLine | gfx::TextFormat::VCenter | gfx::TextFormat::EndEllipsis;
// The dialog results the debugger output reports, as the platform's dialogs give them.
constexpr int DIALOG_CONFIRMED = 1;
constexpr int DIALOG_CANCELLED = 2;

std::u16string profileKey(int index) {
    return u"BUTTON_PROFILE_" + os::utf8ToUtf16(std::to_string(index + 1));
}

std::u16string nameOf(const ProfileRecord& record) {
    const char16_t* end = std::find(std::begin(record.name), std::end(record.name), u'\0');
    return std::u16string(std::begin(record.name), end);
}

void setName(ProfileRecord& record, std::u16string_view name) {
    std::fill(std::begin(record.name), std::end(record.name), u'\0');
    const std::size_t units = std::min(name.size(), std::size(record.name) - 1);
    std::copy_n(name.begin(), units, record.name);
}

filedialogs::FileDialogRequest profileRequest(filedialogs::FileDialogRequest::Kind kind,
                                              std::string proposedName,
                                              const std::filesystem::path& folder) {
    filedialogs::FileDialogRequest request;
    request.kind = kind;
    request.folder = folder;
    request.proposedName = std::move(proposedName);
    request.defaultExtension = PROFILE_EXTENSION;
    request.filters = filedialogs::parseFilterString(PROFILE_FILTER);
    request.confirmOverwrite = true;
    request.mustExist = true;
    return request;
}

// Whether a file is worth importing: it can be read and holds at least one of a profile file's
// values. Anything else would silently put the defaults in place of the profile.
bool readableProfileFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const IniDocument document = IniDocument::fromBytes(bytes);
    const std::pair<std::u16string_view, std::u16string_view> keys[] = {
        {u"NAME", u"PROFILE_NAME"}, {u"EFFECT", u"SELECT_EFFECT"}, {u"EFFECT", u"BASE_LAYER"},
        {u"EFFECT", u"MULTILAYER"}, {u"EFFECT", u"SYSTEM_STATUS"},
    };
    return std::any_of(std::begin(keys), std::end(keys), [&](const auto& key) {
        return document.find(key.first, key.second).has_value();
    });
}

} // namespace

CProfileDlg::CProfileDlg() {
    section = u"PROFILE";
}

CProfileDlg::~CProfileDlg() {
    editor_.reset();
    destroyWindow();
}

int CProfileDlg::current() const {
    return store ? std::clamp<int>(store->currentProfile, 0, PROFILE_COUNT - 1) : 0;
}

bool CProfileDlg::onInitDialog() {
    if (startFolder.empty()) {
        startFolder = os::desktopFolder();
    }
    CBaseDlg::onInitDialog();
    const XmlDoc& layout = SkinStore::Process().Layout();
    editorInsetX = SkinNumber(SkinAttribute(layout, section, FIRST_PROFILE_KEY, u"OFFSETX"));
    editorInsetY = SkinNumber(SkinAttribute(layout, section, FIRST_PROFILE_KEY, u"OFFSETY"));
    if (store) {
        refreshButtons();
    }
    return true;
}

void CProfileDlg::LoadSkin() {
    CBaseDlg::LoadSkin();
    if (background.empty()) {
        return;
    }
    gfx::Painter painter(background);
    painter.setTextColor(LABEL_COLOR);
    painter.setTextBackground(std::nullopt);
    for (std::u16string_view key : {u"STR_INDEX", u"STR_PROFILE_NAME"}) {
        DrawSkinString(painter, section, key, 0, 0, LABEL_FORMAT);
    }
}

void CProfileDlg::CreateControls() {
    for (std::size_t i = 0; i < actionButtons.size(); ++i) {
        PaintSkinIcon(*this, ACTION_KEYS[i]);
    }
    for (std::size_t i = 0; i < actionButtons.size(); ++i) {
        CreateSkinButton(actionButtons[i], section, ACTION_KEYS[i], context, *this,
                         {.readText = true, .textFormat = 1});
    }
    const XmlDoc& layout = SkinStore::Process().Layout();
    for (std::size_t i = 0; i < profileButtons.size(); ++i) {
        CBitmapBtn& button = profileButtons[i];
        const std::u16string key = profileKey(static_cast<int>(i));
        button.SetCheckMode(true);
        CreateSkinButton(button, section, key, context, *this, {.readText = true, .textFormat = 1});
        // The six rows are one table: a row whose entry names no face takes the first row's.
        if (i > 0 && SkinAttribute(layout, section, key, u"FONT").empty()) {
            button.SetFontFace(profileButtons[0].GetFontFace());
            button.SetFontSize(profileButtons[0].GetFontSize());
        }
    }
}

std::u16string CProfileDlg::caption(int profile) const {
    if (store) {
        std::u16string name = nameOf(store->profiles[profile]);
        if (!name.empty()) {
            return name;
        }
    }
    return SkinStore::Process().StringValue(u"MAIN", u"STR_PROFILE") +
           os::utf8ToUtf16(std::to_string(profile + 1));
}

void CProfileDlg::refreshButtons() {
    const int checked = current();
    for (std::size_t i = 0; i < profileButtons.size(); ++i) {
        CBitmapBtn& button = profileButtons[i];
        const bool on = static_cast<int>(i) == checked;
        if (button.GetChecked() != on) {
            button.SetChecked(on);
        }
        button.SetText(caption(static_cast<int>(i)), button.GetTextOffset(),
                       button.GetOffsetFromLeft());
    }
}

void CProfileDlg::tellParent(core::MessageId id, ui::WParam wParam, ui::LParam lParam) {
    if (ui::Window* to = parent()) {
        to->post(id, wParam, lParam);
    }
}

void CProfileDlg::chooseProfile(int profile) {
    for (std::size_t i = 0; i < profileButtons.size(); ++i) {
        const bool on = static_cast<int>(i) == profile;
        if (profileButtons[i].GetChecked() != on) {
            profileButtons[i].SetChecked(on);
        }
    }
    if (store) {
        store->currentProfile = static_cast<std::uint8_t>(profile);
    }
    tellParent(WM_PROFILE_CHANGED, ui::WParam(handle().value()), profile);
}

void CProfileDlg::exportProfile() {
    if (!store) {
        return;
    }
    const int p = current();
    const std::optional<std::filesystem::path> chosen = filedialogs::runFileDialog(
        profileRequest(filedialogs::FileDialogRequest::Kind::Save,
                       os::utf16ToUtf8(profileButtons[p].GetText()), startFolder),
        this);
    os::debugOutput("iRet:" + std::to_string(chosen ? DIALOG_CONFIRMED : DIALOG_CANCELLED) + "\n");
    if (!chosen) {
        return;
    }
    // The file carries the name it was saved under; the profile in the page keeps its own.
    ProfileRecord copy = store->profiles[p];
    setName(copy, os::utf8ToUtf16(chosen->stem().string()));
    writeProfileFile(*chosen, copy);
}

void CProfileDlg::importProfile() {
    if (!store) {
        return;
    }
    const int p = current();
    const std::optional<std::filesystem::path> chosen = filedialogs::runFileDialog(
        profileRequest(filedialogs::FileDialogRequest::Kind::Open, "*.Prf", startFolder), this);
    if (!chosen) {
        return;
    }
    if (!readableProfileFile(*chosen)) {
        const std::string text =
            chosen->string() + " cannot be read as a profile file. The profile was left as it was.";
        if (refuseImport) {
            refuseImport(text);
        } else {
            ui::messageBox(this, text, "Lumetta", ui::MessageBoxIcon::Error);
        }
        return;
    }
    // Values the file lacks or that cannot be read take their defaults.
    ProfileRecord fresh{};
    lumetta::resetProfile(fresh);
    readProfileFile(*chosen, fresh);
    const std::filesystem::path slot = profileFilePath(profileBase, p);
    writeProfileFile(slot, fresh);
    readProfileFile(slot, store->profiles[p]);
    tellParent(WM_PROFILE_CHANGED, ui::WParam(handle().value()), p);
    tellParent(WM_SAVE_TO_DEVICE, 0, 1);
}

void CProfileDlg::beginRename() {
    if (editor_) {
        return;
    }
    const int p = current();
    CBitmapBtn& button = profileButtons[p];
    const gfx::Rect rect = button.rect();
    const XmlDoc& layout = SkinStore::Process().Layout();
    auto editor = std::make_unique<CRename>();
    // Under the editor, the look of the button it stands in for: the current profile's is
    // checked. The page's picture there is the unchecked face, light silver, on which the
    // editor's white text cannot be read.
    const gfx::Surface& checkedLook = button.LookPicture(CBitmapBtn::Look::Down);
    if (!checkedLook.empty()) {
        editor->SetBackgroundPicture(checkedLook, button.clientRect());
    } else {
        editor->SetBackgroundPicture(background, rect);
    }
    editor->fontFace = SkinAttribute(layout, section, FIRST_PROFILE_KEY, u"FONT");
    const int size = SkinNumber(SkinAttribute(layout, section, FIRST_PROFILE_KEY, u"SIZE"));
    if (size > 0) {
        editor->fontHeight = size;
    }
    editor->owner = this;
    editor->maxLength = NAME_LENGTH;
    editor->textColor = EDITOR_TEXT;
    if (!editor->Create(*this, rect)) {
        return;
    }
    editor_ = std::move(editor);
    editor_->show();
    editor_->SetText(button.GetText());
    editor_->BeginEdit(editorInsetX, editorInsetY);
}

void CProfileDlg::finishRename() {
    const std::u16string text = editor_->GetText();
    const bool forbidden = std::any_of(FORBIDDEN.begin(), FORBIDDEN.end(), [&](char16_t c) {
        return text.find(c) != std::u16string::npos;
    });
    if (forbidden) {
        if (ask) {
            ask(u"WarnDlg_OK", u"NAME_ERROR_WARN", false);
        }
    } else if (store && !text.empty()) {
        const int p = current();
        if (text != nameOf(store->profiles[p])) {
            // The saved copy takes the name too: a rename is kept at once, never an unsaved
            // change.
            setName(store->profiles[p], text);
            if (savedStore) {
                setName(savedStore->profiles[p], text);
            }
            writeProfileName(profileFilePath(profileBase, p), nameOf(store->profiles[p]));
            if (channel) {
                std::uint8_t bytes[sizeof store->profiles[p].name];
                std::memcpy(bytes, store->profiles[p].name, sizeof bytes);
                channel->SetProfileName(static_cast<std::uint16_t>(p), bytes);
            }
            tellParent(WM_PROFILE_CHANGED, ui::WParam(handle().value()), 0);
        }
    }
    if (store) {
        refreshButtons();
    }
    editor_->destroyWindow();
    editor_.reset();
}

void CProfileDlg::resetProfile() {
    if (ask && ask(u"WarnDlg2", u"SET_DEFAULT", true) == 1) {
        tellParent(WM_PROFILE_RESET, ui::WParam(handle().value()), current());
    }
}

void CProfileDlg::onCommand(int id, int code, ui::WindowHandle control) {
    for (std::size_t i = 0; i < profileButtons.size(); ++i) {
        if (control == profileButtons[i].handle()) {
            chooseProfile(static_cast<int>(i));
            CBaseDlg::onCommand(id, code, control);
            return;
        }
    }
    if (control == actionButtons[ACTION_EXPORT].handle()) {
        exportProfile();
    } else if (control == actionButtons[ACTION_IMPORT].handle()) {
        importProfile();
    } else if (control == actionButtons[ACTION_RENAME].handle()) {
        beginRename();
    } else if (control == actionButtons[ACTION_DEFAULT].handle()) {
        resetProfile();
    }
    CBaseDlg::onCommand(id, code, control);
}

ui::LResult CProfileDlg::windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) {
    if (id == WM_EDIT_DONE && editor_ && wParam == ui::WParam(editor_->handle().value())) {
        finishRename();
        return 0;
    }
    return CBaseDlg::windowProc(id, wParam, lParam);
}

} // namespace lumetta
