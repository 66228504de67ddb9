/*
 * Provides a self-drawn file chooser and a Yes/No question box. Both are built on ui::Dialog with
 * a painted caption that can be dragged. The file dialog lays out its controls in onInitDialog,
 * lists the request's start folder (or the current directory) into the FileList through
 * listFolder, and fills the edit field with the folder path plus the offered name. List clicks and
 * the Up button go through onCommand to showFolder or offerName, which keep folder_, the list and
 * the field in step. OK passes the field's text to check, which resolves, extends and validates
 * it, possibly asking askYesNo first; only a path that passes is stored in chosen_ and returned by
 * run.
 */
#include "platform/filedialogs/BuiltInFileDialog.h"

#include "platform/filedialogs/CommandChooser.h"
#include "platform/filedialogs/FolderListing.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/Text.h"
#include "platform/os/XdgFolders.h"
#include "platform/ui/ControlFont.h"
#include "platform/ui/EditField.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/SystemColors.h"

#include <algorithm>

namespace lumetta::filedialogs {

namespace {

// Taken from the message box so both kinds of dialog paint a caption band of the same height.
constexpr int kCaptionHeight = ui::MessageBox::kCaptionHeight;
constexpr int kMargin = 12;
constexpr int kWidth = 520;
constexpr int kUpWidth = 64;
// Eight rows plus one pixel of frame above and below, matching FileList's one-pixel inset: with
// kRowHeight 20 this is 162, and FileList::visibleRows then gives (162 - 2) / 20 = 8.
constexpr int kListHeight = 8 * FileList::kRowHeight + 2;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
// Button ids of the Question dialog; endDialog returns whichever was pressed, and askYesNo
// compares the result with kIdYes.
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// Registers a minimal template under the id the first time it is needed, so later dialogs reuse
// it. The id comes back unchanged, ready for the ui::Dialog constructor; the 200 by 80 size is
// only a start, since both dialogs resize themselves in onInitDialog.
int registeredTemplate(int id) {
    if (ui::findDialogTemplate(id) == nullptr) {
        ui::DialogTemplate t;
        t.id = id;
        t.size = {200, 80};
        ui::registerDialogTemplate(t);
    }
    return id;
}

int fileDialogTemplate() {
    return registeredTemplate(0x7F20);
}

int questionTemplate() {
    return registeredTemplate(0x7F21);
}

// Code points in a UTF-8 text, which is how the field counts positions.
int characters(const std::string& utf8) {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "dé" is 3 bytes but 2
    // characters.
    return int(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Joins the filter names with "; " after a fixed label, so filters A and B give "Files of type: A;
// B". With no filters the result is empty and the types line stays blank.
std::string typesLine(const FileDialogRequest& request) {
    std::string names;
    for (const FileFilter& f : request.filters) {
        names += (names.empty() ? "" : "; ") + f.name;
    }
    return names.empty() ? std::string() : "Files of type: " + names;
}

// Paints the whole client area: the face colour, a window-coloured caption band across the top
// kCaptionHeight pixels, a frame, and the title on one line in the band, 8 pixels in and
// ellipsized at the end.
void paintFrame(gfx::Painter& painter, const ui::Window& dialog) {
    gfx::Rect r = dialog.clientRect();
    painter.fill(r, ui::syscolor::Face);
    painter.fill(gfx::Rect{0, 0, r.right, kCaptionHeight}, ui::syscolor::Window);
    painter.frame(r, ui::syscolor::Frame);
    painter.setFont(ui::controlFont());
    painter.setTextColor(ui::syscolor::Text);
    painter.drawText(dialog.title(), gfx::Rect{8, 0, r.right - 8, kCaptionHeight},
                     gfx::TextFormat::Left | gfx::TextFormat::VCenter |
                         gfx::TextFormat::SingleLine | gfx::TextFormat::EndEllipsis |
                         gfx::TextFormat::NoPrefix);
}

// A press on the caption moves the window, as on the message box.
void dragByCaption(ui::Window& dialog, ui::MouseButton button, gfx::Point p) {
    // Reposts the press as a non-client left press on the caption, at the point's screen position.
    // Presses below the band or with other buttons are ignored.
    if (button == ui::MouseButton::Left && p.y < kCaptionHeight) {
        dialog.post(ui::msg::NcLButtonDown, ui::kHitCaption,
                    ui::packPoint(dialog.clientToScreen(p)));
    }
}

// Dialog behind askYesNo: the wrapped text over a Yes and a No button, sized to fit the text.
class Question final : public ui::Dialog {
public:
    Question(std::string text, std::string caption)
        : ui::Dialog(questionTemplate()), text_(std::move(text)) {
        setTitle(std::move(caption));
    }

protected:
    bool onInitDialog() override {
        constexpr gfx::TextFormat format =
            gfx::TextFormat::Left | gfx::TextFormat::WordBreak | gfx::TextFormat::NoPrefix;
        // The text wraps at 360 pixels; the 10000 height leaves room for any number of lines, so
        // extent.height is the height of the wrapped text.
        gfx::TextExtent extent =
            gfx::measureText(ui::controlFont(), text_, gfx::Rect{0, 0, 360, 10000}, format);
        // Wide enough for the text or for both buttons with margins, whichever is more. With
        // kButtonWidth 88 and kMargin 12, the narrowest question is 212.
        int width = std::max(extent.width + 2 * kMargin, 2 * kButtonWidth + 3 * kMargin);
        int top = kCaptionHeight + kMargin;
        int buttonTop = top + extent.height + kMargin;
        resize({width, buttonTop + kButtonHeight + kMargin});
        auto text = std::make_unique<ui::StaticText>();
        text->create(*this, gfx::Rect::fromSize(kMargin, top, width - 2 * kMargin, extent.height),
                     0, text_);
        text->setFormat(format);
        adopt(std::move(text));
        // Right-aligns the pair: left is width - 200, so Yes spans width - 200 to width - 112 and
        // No spans width - 100 to width - 12.
        int left = width - 2 * (kButtonWidth + kMargin);
        for (auto [id, label] : {std::pair{kIdYes, "Yes"}, std::pair{kIdNo, "No"}}) {
            auto button = std::make_unique<ui::PushButton>();
            button->create(*this, gfx::Rect::fromSize(left, buttonTop, kButtonWidth, kButtonHeight),
                           id, label);
            adopt(std::move(button));
            left += kButtonWidth + kMargin;
        }
        // Centred only after the resize, so the final size is what gets centred.
        centerOn(owner());
        return true;
    }
    void onCommand(int id, int code, ui::WindowHandle control) override {
        // Only clicks on the two buttons end the dialog, with the button's id as the result;
        // everything else goes to the base handler.
        if (code == ui::notify::Clicked && (id == kIdYes || id == kIdNo)) {
            endDialog(id);
            return;
        }
        ui::Dialog::onCommand(id, code, control);
    }
    // Enter takes the first answer, Yes; Escape and closing say No.
    void onOk() override { endDialog(kIdYes); }
    void onCancel() override { endDialog(kIdNo); }
    void paint(gfx::Painter& painter) override { paintFrame(painter, *this); }
    void onButtonDown(ui::MouseButton button, gfx::Point p, unsigned) override {
        dragByCaption(*this, button, p);
    }

private:
    std::string text_;
};

} // namespace

// Runs the question modally as a local. Only Yes or Enter returns true; No, Escape and closing
// return false.
bool askYesNo(ui::Window* owner, const std::string& text, const std::string& caption) {
    Question question(text, caption);
    return question.runModal(owner) == kIdYes;
}

// The title comes from the request through dialogTitle; the controls are built later, in
// onInitDialog.
BuiltInFileDialog::BuiltInFileDialog(FileDialogRequest request)
    : ui::Dialog(fileDialogTemplate()), request_(std::move(request)) {
    setTitle(dialogTitle(request_));
}

std::optional<std::filesystem::path> BuiltInFileDialog::run(ui::Window* owner) {
    // Cleared first so a second run cannot return the choice of an earlier one.
    chosen_.reset();
    int code = runModal(owner);
    // chosen_ is set only by onOk, just before it ends with IdOk; Cancel or closing gives nullopt.
    return code == ui::IdOk ? chosen_ : std::nullopt;
}

bool BuiltInFileDialog::onInitDialog() {
    // Layout runs top to bottom (folder line with Up, list, label, field, types line, OK and
    // Cancel), with top moving past each band.
    int top = kCaptionHeight + kMargin;
    int inner = kWidth - 2 * kMargin;
    auto folderLine = std::make_unique<ui::StaticText>();
    // The folder text starts 2 pixels below the 24-pixel Up button to line up with its label, and
    // it stops one margin short of the button.
    folderLine->create(*this, gfx::Rect::fromSize(kMargin, top + 2, inner - kUpWidth - kMargin, 20),
                       kFolderId);
    adopt(std::move(folderLine));
    auto up = std::make_unique<ui::PushButton>();
    up->create(*this, gfx::Rect::fromSize(kWidth - kMargin - kUpWidth, top, kUpWidth, 24), kUpId,
               "Up");
    adopt(std::move(up));
    top += 30;
    auto list = std::make_unique<FileList>();
    list->create(*this, gfx::Rect::fromSize(kMargin, top, inner, kListHeight), kListId);
    // The raw pointers are kept after adopt hands ownership to the dialog. list_ and field_ are
    // null until onInitDialog runs.
    list_ = list.get();
    adopt(std::move(list));
    top += kListHeight + kMargin;
    auto label = std::make_unique<ui::StaticText>();
    label->create(*this, gfx::Rect::fromSize(kMargin, top, inner, 20), 0, "File name:");
    adopt(std::move(label));
    auto field = std::make_unique<ui::EditField>();
    field->create(*this, gfx::Rect::fromSize(kMargin, top + 22, inner, 26), kFieldId);
    field_ = field.get();
    adopt(std::move(field));
    auto types = std::make_unique<ui::StaticText>();
    types->create(*this, gfx::Rect::fromSize(kMargin, top + 54, inner, 20), kTypesId,
                  typesLine(request_));
    adopt(std::move(types));
    // top + 84 clears the label (20), the field (at +22, 26 high) and the types line (at +54, 20
    // high), leaving a 10-pixel gap above the buttons.
    int buttonTop = top + 84;
    int left = kWidth - 2 * (kButtonWidth + kMargin);
    for (auto [id, text] : {std::pair{ui::IdOk, "OK"}, std::pair{ui::IdCancel, "Cancel"}}) {
        auto button = std::make_unique<ui::PushButton>();
        button->create(*this, gfx::Rect::fromSize(left, buttonTop, kButtonWidth, kButtonHeight), id,
                       text);
        adopt(std::move(button));
        left += kButtonWidth + kMargin;
    }
    // The height is known only after the buttons are placed: buttonTop + 28 + 12.
    resize({kWidth, buttonTop + kButtonHeight + kMargin});

    // An empty start folder falls back to the process's current directory. If that fails too,
    // folder stays empty, the listing fails, and the list shows nothing.
    std::filesystem::path folder = request_.folder;
    if (folder.empty()) {
        std::error_code ec;
        folder = std::filesystem::current_path(ec);
    }
    folder_ = folder;
    list_->setEntries(listFolder(folder_, request_.filters));
    setItemText(kFolderId, folder_.string());
    offerName(offeredName(request_));
    centerOn(owner());
    // Posted rather than done now; windowProc handles it once the dialog has been shown.
    post(kFocusField);
    return true;
}

void BuiltInFileDialog::offerName(const std::string& name) {
    // For example, folder /home/u and name a.Prf give "/home/u/a.Prf" with characters 8 to 9
    // selected (the stem "a"). A folder already ending in '/' gets no second slash, and an empty
    // folder gives just the name.
    std::string start = folder_.string();
    if (!start.empty() && start.back() != '/') {
        start += '/';
    }
    field_->setText(start + name);
    // The name is selected, ready to be typed over; without one the caret waits after the
    // folder.
    int nameStart = characters(start);
    // Only the stem is selected, so typing replaces the name but keeps its extension. An empty
    // name selects nothing and leaves the caret at nameStart.
    std::string stem = std::filesystem::path(name).stem().string();
    field_->setSelection(nameStart, nameStart + characters(stem));
}

void BuiltInFileDialog::showFolder(const std::filesystem::path& folder) {
    const std::string typed = field_->text();
    // Keeps only what follows the last slash in the field, so a name typed before moving to
    // another folder survives. A field ending in '/' carries over an empty name.
    const std::size_t slash = typed.rfind('/');
    const std::string name = slash == std::string::npos ? typed : typed.substr(slash + 1);
    folder_ = folder;
    list_->setEntries(listFolder(folder_, request_.filters));
    setItemText(kFolderId, folder_.string());
    offerName(name);
    // Typing and Enter go on to the name, whichever control led here.
    field_->setFocus();
}

void BuiltInFileDialog::onCommand(int id, int code, ui::WindowHandle control) {
    if (id == kUpId && code == ui::notify::Clicked) {
        // The parent of a root path is the path itself, and a single relative component has an
        // empty parent; in both cases the dialog stays where it is.
        const std::filesystem::path parent = folder_.parent_path();
        if (!parent.empty() && parent != folder_) {
            showFolder(parent);
        }
        return;
    }
    // The list sends only kPicked and kOpened; a notification with no row selected falls through
    // to the base handler.
    if (id == kListId && list_->selection() >= 0) {
        // Copied, not referenced, because showFolder replaces the entries that a reference would
        // point into.
        const FolderEntry entry = list_->entries()[std::size_t(list_->selection())];
        // A single click on a folder does nothing; only a double click enters it.
        if (entry.folder) {
            if (code == FileList::kOpened) {
                showFolder(folder_ / entry.name);
            }
            return;
        }
        // A file's name fills the field and takes focus. A double click also tries OK, which still
        // goes through check.
        offerName(entry.name);
        field_->setFocus();
        if (code == FileList::kOpened) {
            onOk();
        }
        return;
    }
    ui::Dialog::onCommand(id, code, control);
}

ui::LResult BuiltInFileDialog::windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) {
    // The message posted at the end of onInitDialog.
    if (id == kFocusField) {
        field_->setFocus();
        return 0;
    }
    return ui::Dialog::windowProc(id, wParam, lParam);
}

void BuiltInFileDialog::onOk() {
    // check shows its own message where it has one, so on failure the dialog simply stays open.
    if (auto path = check(field_->text())) {
        chosen_ = std::move(path);
        endDialog(ui::IdOk);
    }
}

std::optional<std::filesystem::path> BuiltInFileDialog::check(const std::string& text) {
    // Only trailing spaces and tabs are trimmed; leading ones are kept.
    std::string typed = text;
    while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\t')) {
        typed.pop_back();
    }
    // Empty text or a path ending in '/' names no file and is refused without a message.
    if (typed.empty() || typed.back() == '/') {
        return std::nullopt;
    }
    std::filesystem::path path = typed;
    // Only a leading "~/" is expanded, so "~/a.Prf" becomes homeFolder()/a.Prf. A bare "~" stays
    // as typed and is taken relative to folder_.
    if (typed.rfind("~/", 0) == 0) {
        path = os::homeFolder() / typed.substr(2);
    }
    std::error_code ec;
    if (path.is_relative()) {
        // Relative to the folder the dialog shows, where the user has gone to.
        path = folder_ / path;
    }
    // Folders are refused before the extension is added, so a name that is a folder is never
    // turned into a file name with the extension.
    if (std::filesystem::is_directory(path, ec)) {
        ui::messageBox(this, path.string() + "\nis a folder. Enter the name of a file.", title());
        return std::nullopt;
    }
    path = withDefaultExtension(path, request_.defaultExtension);
    std::string shown = path.string();
    // On error, exists returns false, and the path is treated as missing.
    bool exists = std::filesystem::exists(path, ec);
    // Opening checks existence only when mustExist asks for it; otherwise any path is accepted.
    if (request_.kind == FileDialogRequest::Kind::Open) {
        if (request_.mustExist && !exists) {
            ui::messageBox(this, shown + "\nFile not found.\nCheck the file name and try again.",
                           title());
            return std::nullopt;
        }
        return path;
    }
    // Saving needs the containing folder to exist; the file itself may be missing.
    if (!std::filesystem::is_directory(path.parent_path(), ec)) {
        ui::messageBox(this, path.parent_path().string() + "\nThis folder does not exist.",
                       title());
        return std::nullopt;
    }
    // Asks only when the file exists and the request wants confirmation. Answering No keeps the
    // dialog open.
    if (exists && request_.confirmOverwrite &&
        !askYesNo(this, path.filename().string() + " already exists.\nDo you want to replace it?",
                  title())) {
        return std::nullopt;
    }
    return path;
}

void BuiltInFileDialog::paint(gfx::Painter& painter) {
    paintFrame(painter, *this);
}

void BuiltInFileDialog::onButtonDown(ui::MouseButton button, gfx::Point p, unsigned) {
    dragByCaption(*this, button, p);
}

} // namespace lumetta::filedialogs
