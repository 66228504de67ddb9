/*
 * Runs the profile page: six check-style buttons pick the current profile in the shared
 * ProfileStore, and four action buttons export, import, rename or reset it. Choices, imports and
 * resets are posted to the parent window. A rename writes the name to the profile's file and, when
 * the channel is connected, to the keyboard, committing it there only if nothing else in the
 * profile is unsaved. beginRename opens an in-place editor over the current button, and
 * finishRename runs when that editor posts WM_EDIT_DONE.
 */
#include "profiles/page/CProfileDlg.h"

#include "lighting/model/LayerDefaults.h"
#include "platform/filedialogs/FileDialog.h"
#include "platform/gfx/Painter.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/Utf16.h"
#include "platform/os/XdgFolders.h"
#include "platform/ui/MessageBox.h"
#include "profiles/IniDocument.h"
#include "profiles/ProfileFileCheck.h"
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
#include <iterator>

namespace lumetta {

namespace {

// Indexed by the ACTION_ constants, so the order must stay export, import, rename, default.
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

// Keys count from one: index 0 gives BUTTON_PROFILE_1.
std::u16string profileKey(int index) {
    return u"BUTTON_PROFILE_" + os::utf8ToUtf16(std::to_string(index + 1));
}

// The name array is zero-terminated; a name with no zero runs to the array's end.
std::u16string nameOf(const ProfileRecord& record) {
    const char16_t* end = std::find(std::begin(record.name), std::end(record.name), u'\0');
    return std::u16string(std::begin(record.name), end);
}

// Clears the whole array, then copies at most its size minus one units, so the result always ends
// in a zero and longer names are cut.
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

} // namespace

CProfileDlg::CProfileDlg() {
    section = u"PROFILE";
}

CProfileDlg::~CProfileDlg() {
    editor_.reset();
    destroyWindow();
}

// Falls back to profile 0 without a store; a stored index past the last profile is clamped to the
// last.
int CProfileDlg::current() const {
    return store ? std::clamp<int>(store->currentProfile, 0, PROFILE_COUNT - 1) : 0;
}

// File dialogs start on the desktop unless a folder was set; the editor's text insets come from
// the first profile button's skin entry and serve every row.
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

// The two column labels are drawn once into the background picture itself; nothing is drawn when
// the skin gave no background.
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
        // Check mode lets each profile button hold its pressed state, which refreshButtons and
        // chooseProfile set.
        button.SetCheckMode(true);
        CreateSkinButton(button, section, key, context, *this, {.readText = true, .textFormat = 1});
        // The six rows are one table: a row whose entry names no face takes the first row's.
        if (i > 0 && SkinAttribute(layout, section, key, u"FONT").empty()) {
            button.SetFontFace(profileButtons[0].GetFontFace());
            button.SetFontSize(profileButtons[0].GetFontSize());
        }
    }
}

// An unnamed profile, or any profile without a store, shows the skin's STR_PROFILE text and its
// one-based number: profile 2 gets that text followed by "3".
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

// The buttons change before the store, and the parent learns the new index with this page's handle
// as sender. The index is stored as one byte.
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

// Control characters, DEL and each FORBIDDEN character become '_': "A/B?" gives "A_B_".
std::string CProfileDlg::exportFileName(std::u16string_view caption) {
    std::u16string name(caption);
    for (char16_t& c : name) {
        if (c < 0x20 || c == 0x7F || FORBIDDEN.find(c) != std::u16string_view::npos) {
            c = u'_';
        }
    }
    // A file name holds at most 255 bytes, the extension included.
    constexpr std::size_t MAX_BYTES = 255 - std::char_traits<char>::length(PROFILE_EXTENSION);
    std::string text = os::utf16ToUtf8(name);
    if (text.size() > MAX_BYTES) {
        std::size_t cut = MAX_BYTES;
        // UTF-8 continuation bytes start with bits 10; stepping back over them puts the cut on a
        // character's first byte, so resize drops a partly kept character whole. With MAX_BYTES
        // 251 and a two-byte character at bytes 250 and 251, the cut moves to 250.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        text.resize(cut);
    }
    // "." and ".." name folders, and a name of dots alone reads as an extension.
    if (text.find_first_not_of('.') == std::string::npos) {
        text = "Profile";
    }
    return text;
}

void CProfileDlg::tell(const std::string& text) {
    if (tellProblem) {
        tellProblem(text);
    } else {
        ui::messageBox(this, text, "Lumetta", ui::MessageBoxIcon::Error);
    }
}

std::optional<std::filesystem::path>
CProfileDlg::chooseFile(const filedialogs::FileDialogRequest& request) {
    return runDialog ? runDialog(request) : filedialogs::runFileDialog(request, this);
}

void CProfileDlg::exportProfile() {
    if (!store) {
        return;
    }
    // The profile shown when the export began, whatever the keyboard switches to meanwhile.
    const int p = current();
    const std::optional<std::filesystem::path> chosen =
        chooseFile(profileRequest(filedialogs::FileDialogRequest::Kind::Save,
                                  exportFileName(profileButtons[p].GetText()), startFolder));
    // The debug line reports 1 when a path was chosen and 2 when the dialog was cancelled.
    os::debugOutput("iRet:" + std::to_string(chosen ? DIALOG_CONFIRMED : DIALOG_CANCELLED) + "\n");
    if (!chosen) {
        return;
    }
    // The file carries the name it was saved under; the profile in the page keeps its own.
    ProfileRecord copy = store->profiles[p];
    // The stem is the chosen file name without folder or extension: saving as Work.Prf names the
    // copy Work.
    setName(copy, os::utf8ToUtf16(chosen->stem().string()));
    const FilesWritten written = writeProfileFile(*chosen, copy);
    if (!written) {
        tell("The profile could not be exported:\n" + describeWriteFailures(written.failures));
    }
}

void CProfileDlg::importProfile() {
    if (!store) {
        return;
    }
    // The profile shown when the import began: the file lands there, whatever the keyboard
    // switches to while the dialog is open.
    const int p = current();
    const std::optional<std::filesystem::path> chosen = chooseFile(
        profileRequest(filedialogs::FileDialogRequest::Kind::Open, "*.Prf", startFolder));
    if (!chosen) {
        return;
    }
    // As strict as a write to the keyboard from the command line: a damaged file would
    // otherwise put defaults in place of what it lost.
    IniDocument document;
    // checkProfileFile both judges the file and fills document, so the record below is read from
    // what was checked.
    if (const auto problem = checkProfileFile(*chosen, &document)) {
        tell(describeProblem(*chosen, *problem) +
             "\nThe file was not imported; the profile was left as it was.");
        return;
    }
    // Starting from the defaults means any value the document leaves untouched is a default, not
    // the current profile's.
    ProfileRecord fresh{};
    lumetta::resetProfile(fresh);
    readProfileRecord(document, fresh);
    // An imported name is held to what a rename allows.
    setName(fresh, os::cutUtf16(nameOf(fresh), NAME_LENGTH));
    const std::filesystem::path slot = profileFilePath(profileBase, p);
    // The profile's file is written before the store changes, so a failed write leaves the page
    // and the store untouched.
    const FilesWritten written = writeProfileFile(slot, fresh);
    if (!written) {
        tell("The profile's own file could not be written, so nothing was imported:\n" +
             describeWriteFailures(written.failures));
        return;
    }
    store->profiles[p] = fresh;
    // If the current profile moved while the dialog was open, the page returns to the profile that
    // was imported into.
    if (store->currentProfile != p) {
        store->currentProfile = static_cast<std::uint8_t>(p);
        refreshButtons();
    }
    tellParent(WM_PROFILE_CHANGED, ui::WParam(handle().value()), p);
    tellParent(WM_SAVE_TO_DEVICE, 0, 1);
}

void CProfileDlg::beginRename() {
    // One editor at a time: pressing rename while it is open does nothing.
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
    // If the editor cannot be created, nothing is kept and no rename is pending.
    if (!editor->Create(*this, rect)) {
        return;
    }
    editor_ = std::move(editor);
    // Set only once the editor exists, so finishRename sees the profile that was current when it
    // opened.
    renameProfile_ = p;
    editor_->show();
    editor_->SetText(button.GetText());
    editor_->BeginEdit(editorInsetX, editorInsetY);
}

void CProfileDlg::finishRename() {
    // A caption set into the editor may be longer than a typed name can be.
    const std::u16string text(os::cutUtf16(editor_->GetText(), NAME_LENGTH));
    const int p = renameProfile_;
    // Cleared first, so a later finish without a new beginRename renames nothing.
    renameProfile_ = -1;
    // Any forbidden character refuses the whole name with a warning; the old name stays.
    const bool forbidden = std::any_of(FORBIDDEN.begin(), FORBIDDEN.end(), [&](char16_t c) {
        return text.find(c) != std::u16string::npos;
    });
    if (forbidden) {
        if (ask) {
            ask(u"WarnDlg_OK", u"NAME_ERROR_WARN", false);
        }
    } else if (store && !text.empty() && p >= 0 && p < PROFILE_COUNT &&
               text != nameOf(store->profiles[p])) {
        // Only a non-empty name that differs from the stored one is renamed; an empty or unchanged
        // text just closes the editor.
        renameTo(p, text);
    }
    if (store) {
        refreshButtons();
    }
    editor_->destroyWindow();
    editor_.reset();
}

void CProfileDlg::renameTo(int p, const std::u16string& text) {
    // Changes besides the name that are not saved yet live on the keyboard only as a preview:
    // committing the name would commit them too, behind the user's back.
    bool otherChanges = true;
    // Without a saved copy there is nothing to compare, and the profile counts as changed.
    if (savedStore) {
        ProfileRecord unnamed = store->profiles[p];
        // The saved name is put into the copy so the comparison sees every field but the name.
        std::copy(std::begin(savedStore->profiles[p].name), std::end(savedStore->profiles[p].name),
                  unnamed.name);
        otherChanges = !(unnamed == savedStore->profiles[p]);
    }
    setName(store->profiles[p], text);
    bool kept = true;
    const FilesWritten written =
        writeProfileName(profileFilePath(profileBase, p), nameOf(store->profiles[p]));
    if (!written) {
        kept = false;
        tell("The new name could not be written to disk:\n" +
             describeWriteFailures(written.failures) +
             "\nThe profile counts as unsaved until it is saved.");
    }
    if (channel && channel->isConnected()) {
        // The name array is passed as raw bytes, two per UTF-16 unit, zero padding included.
        std::uint8_t bytes[sizeof store->profiles[p].name];
        std::memcpy(bytes, store->profiles[p].name, sizeof bytes);
        int result = channel->SetProfileName(static_cast<std::uint16_t>(p), bytes);
        // Without a commit the keyboard forgets the name when it loses power.
        if (result == 0 && !otherChanges) {
            result = commitOnKeyboard(p);
        }
        // Zero is success from the channel; any failure here, or of the file write, leaves the
        // rename unsaved.
        kept = kept && result == 0;
    }
    // A rename that lasts on disk and on the keyboard is no unsaved change; anything less waits
    // for the next save, which commits the whole profile.
    if (kept && !otherChanges && savedStore) {
        setName(savedStore->profiles[p], text);
    }
    tellParent(WM_PROFILE_CHANGED, ui::WParam(handle().value()), 0);
}

// Results are OR-ed, so any nonzero return means some step failed. For p 2 with profile 0 running:
// select 2, commit, select 0. A failed select skips the commit, but the running profile is put
// back either way; a failed read of it returns 1 at once.
int CProfileDlg::commitOnKeyboard(int p) {
    // The keyboard commits its current profile; the one it runs is put back afterwards.
    std::uint8_t running = 0;
    if (channel->GetProfile(running) != 0) {
        return 1;
    }
    const auto profile = static_cast<std::uint8_t>(p);
    int result = 0;
    if (running != profile) {
        result |= channel->SelectProfile(profile);
    }
    if (result == 0) {
        result |= channel->CommitProfile();
    }
    if (running != profile) {
        result |= channel->SelectProfile(running);
    }
    return result;
}

void CProfileDlg::resetProfile() {
    // Only an end code of 1 resets; with ask unset nothing is asked and nothing is reset. The
    // parent carries out the reset for the current profile.
    if (ask && ask(u"WarnDlg2", u"SET_DEFAULT", true) == 1) {
        tellParent(WM_PROFILE_RESET, ui::WParam(handle().value()), current());
    }
}

void CProfileDlg::onCommand(int id, int code, ui::WindowHandle control) {
    // A profile button press is handled as a choice and returns after passing the command to the
    // base class; other controls reach the action checks.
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
    // Only the finish notice of the open editor, matched by its handle, ends a rename; everything
    // else goes to the base class.
    if (id == WM_EDIT_DONE && editor_ && wParam == ui::WParam(editor_->handle().value())) {
        finishRename();
        return 0;
    }
    return CBaseDlg::windowProc(id, wParam, lParam);
}

} // namespace lumetta
