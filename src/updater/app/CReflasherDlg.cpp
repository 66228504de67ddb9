/*
 * Runs the updater's main window: it loads the firmware package from the program's own file,
 * builds its skinned look from embedded resources, and creates a flash::UpdateFlow that does the
 * flashing. The flow reports back through the UpdaterView overrides here (controls, progress,
 * texts, messages). Messages and result windows asked for inside the flow's calls are queued in
 * pending_ and shown later, one per posted WM_SHOW_PENDING. The run ends through exitWith: the
 * flow's exit message, its success or failure timers, or the close and cancel buttons. In a silent
 * run the window is shrunk to nothing and every reason is written to standard error instead.
 */
#include "updater/app/CReflasherDlg.h"

#include "device/access/KeyboardAccess.h"
#include "device/channel/HidlinkApi.h"
#include "platform/gfx/Painter.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/ProcessLauncher.h"
#include "platform/ui/MessageBox.h"
#include "skin/files/SkinLookup.h"
#include "skin/files/Utf16Text.h"
#include "updater/app/CWarning.h"
#include "updater/app/DialogMessageSink.h"
#include "updater/app/UpdaterButton.h"
#include "updater/flash/UpdaterMessages.h"
#include "updater/resources/UpdaterResources.h"

#include <cstdio>

namespace lumetta {

namespace {

constexpr const char* SHOWN_TITLE = "Firmware update";

// Turns a fixed UTF-16 header field into the UTF-8 text that the window's title, role and item
// calls take.
std::string headerText(std::span<const char16_t> field) {
    return Utf16ToUtf8(fieldText(field));
}

} // namespace

// Only stores its inputs; the package, the look and the flow are all built later, in onInitDialog.
CReflasherDlg::CReflasherDlg(UpdaterOptions options, std::filesystem::path programPath,
                             flash::FlashTiming timing)
    : ui::Dialog(ui::templates::Updater), options_(std::move(options)),
      programPath_(std::move(programPath)), timing_(std::move(timing)) {}

CReflasherDlg::~CReflasherDlg() {
    // The flow waits for a flash under way and posts nothing after it has gone.
    flow_.reset();
    destroyWindow();
}

// The order matters: the package must load before anything reads package_, buildLook must create
// the buttons before setControls touches them, and the flow's state must be filled before open()
// runs.
bool CReflasherDlg::onInitDialog() {
    // A silent run says why it ends in one line of its own instead of the message's text.
    RecordingMessageSink unshown;
    DialogMessageSink toMessageBox(this);
    // A sink set by a test wins. Otherwise a silent run's messages go to a recorder that nobody
    // reads, and a normal run's go to a message box. Both fallbacks are locals, so this reference
    // is used only while the package loads.
    MessageSink& messages = sink_             ? *sink_
                            : options_.Silent ? static_cast<MessageSink&>(unshown)
                                              : toMessageBox;
    std::string reason;
    packageLoaded_ = loadFirmwarePackage(programPath_, messages, package_, reason);
    if (!packageLoaded_) {
        // A silent run that cannot read its own package has nothing it could install.
        if (options_.Silent) {
            ExitCode = UPDATER_EXIT_NO_IMAGE;
            os::writeStandardError("Reflasher: " + reason + "\n");
        }
        // The close is posted rather than done here, so dialog creation finishes first; the 1×1
        // size keeps the doomed window out of sight.
        post(ui::msg::Close);
        resize({1, 1});
        return true;
    }
    // Nothing can tell such an image from a damaged one; whoever runs the update should know.
    if (const std::string notice = unverifiedImagesNotice(package_); !notice.empty()) {
        os::writeStandardError("Reflasher: " + notice + "\n");
    }
    buildLook();
    // The package's title names the window for scripts; people read what it is.
    setRole(headerText(package_.header.Title));
    setTitle(SHOWN_TITLE);
    setItemText(ui::updaterItem::Text1, headerText(package_.header.Text1));
    setItemText(ui::updaterItem::Text2, headerText(package_.header.Text2));
    setItemText(ui::updaterItem::VersionText, headerText(package_.header.VersionText));

    // The flow gets this dialog as its view and the window handle as its target, so its messages
    // come back through windowProc below.
    flow_ =
        std::make_unique<flash::UpdateFlow>(linkedHidlinkApi(), package_, *this, handle(), timing_);
    flash::UpdaterState& state = flow_->state();
    state.Silent = options_.Silent;
    state.AutoStart = options_.AutoStart;
    state.Force = options_.Force;
    state.ForcedImage = options_.ForcedImage;
    // Until the flow reports a keyboard, the update and cancel buttons stay disabled and close
    // stays enabled.
    setControls(false, false);
    // In a normal run a failed open leaves the window up with the update button disabled; only a
    // silent run ends here.
    if (!flow_->open() && options_.Silent) {
        if (!reportBlockedKeyboard()) {
            os::writeStandardError("Reflasher: no keyboard found\n");
        }
        // Handled by windowProc as an exit with code 2 once the message loop runs.
        post(flash::WM_UPDATER_EXIT, UPDATER_EXIT_NO_KEYBOARD);
    }
    invalidate();
    if (options_.Silent) {
        resize({0, 0});
    }
    return true;
}

// The header holds 32-bit vendor and product fields; each is cut to 16 bits, and both the
// application IDs and the bootloader IDs are checked.
bool CReflasherDlg::reportBlockedKeyboard() const {
    const auto id = [](std::uint32_t vendor, std::uint32_t product) {
        return KeyboardIds{static_cast<std::uint16_t>(vendor), static_cast<std::uint16_t>(product)};
    };
    const KeyboardIds ids[] = {id(package_.header.AppVendorId, package_.header.AppProductId),
                               id(package_.header.BootVendorId, package_.header.BootProductId)};
    const std::string blocked = blockedKeyboardMessage(ids);
    if (blocked.empty()) {
        return false;
    }
    os::writeStandardError("Reflasher: " + blocked + "\n");
    return true;
}

// The pictures are loaded before the buttons because UpdaterButtonLooks only borrows them; they
// must stay members for as long as the buttons live.
void CReflasherDlg::buildLook() {
    layout_ = loadUpdaterLayout();
    background_ = loadUpdaterPicture("JPG", updater_res::kMainNormal);
    over_ = loadUpdaterPicture("JPG", updater_res::kMainOver);
    disabled_ = loadUpdaterPicture("JPG", updater_res::kMainDisabled);
    const UpdaterButtonLooks looks{background_, over_, disabled_, layout_};
    close_ = addUpdaterButton(*this, looks, u"CONFIRM", u"BUTTON_CLOSE");
    ok_ = addUpdaterButton(*this, looks, u"CONFIRM", u"BUTTON_OK");
    cancel_ = addUpdaterButton(*this, looks, u"CONFIRM", u"BUTTON_CANCEL");
    barBackground_ = loadUpdaterPicture("JPG", updater_res::kBarBackground);
    barFill_ = loadUpdaterPicture("JPG", updater_res::kBarFill);
    // The bar icon is loaded only when the layout's BAR_ICON value is non-zero; otherwise barIcon_
    // stays empty and drawProgress leaves it out.
    if (SkinNumber(SkinValue(layout_, u"UPDATE", u"BAR_ICON")) != 0) {
        barIcon_ = loadUpdaterPicture("JPG", updater_res::kBarIcon);
    }
    const SkinRect bar = ParseSkinRect(SkinValue(layout_, u"UPDATE", u"RECT_UPDATE"));
    barOrigin_ = {bar.left, bar.top};
    layoutText_ = readTextPlace(layout_, u"RECT_LAYOUT");
    versionText_ = readTextPlace(layout_, u"RECT_VER");
    keyboardText_ = readTextPlace(layout_, u"RECT_CUR_VER");
    fontFace_ = Utf16ToUtf8(SkinAttribute(layout_, u"CONFIRM", u"RECT_VER", u"FONT"));
    const std::u16string size = SkinAttribute(layout_, u"CONFIRM", u"RECT_VER", u"SIZE");
    // A missing SIZE attribute keeps the default height of 21.
    fontHeight_ = size.empty() ? 21 : SkinNumber(size);
    // The template's own controls are hidden but kept: drawTexts still reads the VersionText
    // item's text, and setProgress still drives the hidden progress bar.
    for (int id = ui::updaterItem::Button; id <= ui::updaterItem::LastHolder; ++id) {
        if (ui::Window* control = item(id)) {
            control->hide();
        }
    }
    progressBar_ = itemAs<ui::ProgressBar>(ui::updaterItem::Progress);
    if (!background_.empty()) {
        resize(background_.size());
    }
    // Without a usable mask the window stays rectangular, and the error box is shown only when a
    // person is there to read it.
    if (!setRegion(updaterMaskRegion(updater_res::kMainMask))) {
        setRegion(std::nullopt);
        if (!options_.Silent) {
            ui::messageBox(this, "error", "");
        }
    }
}

ui::LResult CReflasherDlg::windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) {
    // The flow sees every message first; only what it leaves unhandled reaches the cases below.
    if (flow_ && flow_->handleMessage(id, wParam, lParam)) {
        return 0;
    }
    if (id == flash::WM_UPDATER_EXIT) {
        exitWith(static_cast<int>(wParam));
        return 0;
    }
    if (id == WM_SHOW_PENDING) {
        showPending();
        return 0;
    }
    // Success shows its result window, then restarts the caller, and exits with whatever ExitCode
    // holds at that point.
    if (id == ui::msg::Timer && wParam == flash::TIMER_UPDATE_SUCCEEDED) {
        killTimer(flash::TIMER_UPDATE_SUCCEEDED);
        showResult(CWarning::KindSuccess);
        startCaller();
        exitWith(ExitCode);
        return 0;
    }
    if (id == ui::msg::Timer && wParam == flash::TIMER_UPDATE_FAILED) {
        killTimer(flash::TIMER_UPDATE_FAILED);
        showResult(CWarning::KindFailure);
        exitWith(ExitCode);
        return 0;
    }
    return ui::Dialog::windowProc(id, wParam, lParam);
}

// A modal run ends its loop with the code; a modeless window is destroyed instead.
void CReflasherDlg::exitWith(int code) {
    ExitCode = code;
    if (isRunningModal()) {
        endDialog(code);
    } else {
        destroyWindow();
    }
}

// The hook sees the window before its modal loop starts, so a test can close it from there.
void CReflasherDlg::showResult(int kind) {
    CWarning warning(kind);
    if (onResultWindow) {
        onResultWindow(warning);
    }
    warning.runModal(this);
}

// The caller's path is taken relative to the program's folder. For example, /opt/r/reflasher with
// CallerPath "tool" starts /opt/r/tool, while an absolute CallerPath replaces the folder entirely,
// as std::filesystem's operator/ does. Either way the caller gets the single argument "true".
void CReflasherDlg::startCaller() {
    if (options_.CallerPath.empty()) {
        return;
    }
    const std::filesystem::path caller = programPath_.parent_path() / options_.CallerPath;
    if (launcher_) {
        launcher_(caller, {"true"});
        return;
    }
    os::LaunchOptions launch;
    launch.workingFolder = caller.parent_path();
    if (!os::launchDetached(caller.string(), {"true"}, launch)) {
        std::fprintf(stderr, "Reflasher: cannot start %s\n", caller.c_str());
    }
}

// A disabled close button is what drawProgress and onCancel read as "busy". The update and cancel
// buttons also need a ready keyboard.
void CReflasherDlg::setControls(bool busy, bool keyboardReady) {
    busy_ = busy;
    if (close_) {
        close_->enable(!busy);
    }
    for (CBitmapBtn* button : {ok_, cancel_}) {
        if (button) {
            button->enable(keyboardReady && !busy);
        }
    }
    invalidate();
}

// The value is kept for drawProgress, which clamps it to 0–100.
void CReflasherDlg::setProgress(int position) {
    progress_ = position;
    if (progressBar_) {
        progressBar_->setPos(position);
    }
    invalidate();
}

void CReflasherDlg::setKeyboardVersionText(const std::u16string& text) {
    keyboardVersion_ = text;
    setItemText(ui::updaterItem::DeviceVersion, Utf16ToUtf8(text));
    invalidate();
}

void CReflasherDlg::setImageName(const std::u16string& name) {
    imageName_ = name;
    setItemText(ui::updaterItem::ImageName, Utf16ToUtf8(name));
    invalidate();
}

// An empty entry in the queue stands for the refused result window.
void CReflasherDlg::showRefused() {
    pending_.push_back(std::nullopt);
    post(WM_SHOW_PENDING);
}

void CReflasherDlg::show(const UserMessage& message) {
    pending_.push_back(message);
    post(WM_SHOW_PENDING);
}

// Each push is paired with one posted message, so each message shows at most one entry, oldest
// first.
void CReflasherDlg::showPending() {
    if (pending_.empty()) {
        return;
    }
    std::optional<UserMessage> next = std::move(pending_.front());
    pending_.pop_front();
    if (!next) {
        showResult(CWarning::KindRefused);
        return;
    }
    if (sink_) {
        sink_->show(*next);
        return;
    }
    DialogMessageSink(this).show(*next);
}

// Drawn in bold (weight 700). The image name appears only while the flow has selected a valid
// slot.
void CReflasherDlg::drawTexts(gfx::Painter& painter) {
    using gfx::TextFormat;
    const TextFormat flags = TextFormat::Left | TextFormat::SingleLine | TextFormat::NoPrefix;
    painter.setFont(gfx::Font::create(fontFace_, fontHeight_, 700));
    painter.setTextBackground(std::nullopt);
    const int selected = flow_ ? flow_->state().SelectedImage : -1;
    if (selected >= 0 && selected < static_cast<int>(IMAGE_SLOTS)) {
        painter.setTextColor(layoutText_.color);
        painter.drawText(Utf16ToUtf8(imageName_), layoutText_.rect, flags);
    }
    painter.setTextColor(versionText_.color);
    painter.drawText(itemText(ui::updaterItem::VersionText), versionText_.rect, flags);
    painter.setTextColor(keyboardText_.color);
    painter.drawText(Utf16ToUtf8(keyboardVersion_), keyboardText_.rect, flags);
}

// The bar is drawn only while a close button exists and is disabled, that is, while busy. For
// example, a 300-pixel bar at progress 45 fills 300*45/100 = 135 pixels. The icon's left edge sits
// at the end of the fill, and its bottom lines up with the bar's bottom.
void CReflasherDlg::drawProgress(gfx::Painter& painter) {
    if (!close_ || close_->isEnabled() || barBackground_.empty()) {
        return;
    }
    painter.copy(barBackground_, barOrigin_);
    const int filled = barBackground_.width() * std::clamp(progress_, 0, 100) / 100;
    painter.copy(barFill_, {0, 0, filled, barFill_.height()}, barOrigin_);
    if (!barIcon_.empty()) {
        painter.copy(barIcon_, {barOrigin_.x + filled,
                                barOrigin_.y + barBackground_.height() - barIcon_.height()});
    }
}

// Each later step draws over the earlier ones: background first, then texts, then the bar.
void CReflasherDlg::paint(gfx::Painter& painter) {
    painter.copy(background_, {0, 0});
    drawTexts(painter);
    drawProgress(painter);
}

void CReflasherDlg::onCommand(int id, int code, ui::WindowHandle control) {
    if (ok_ && control == ok_->handle()) {
        if (flow_) {
            flow_->startUpdate();
        }
        return;
    }
    // Cancel and close do the same thing; each is disabled while busy, so neither can end a
    // running flash this way.
    if ((close_ && control == close_->handle()) || (cancel_ && control == cancel_->handle())) {
        exitWith(ExitCode);
        return;
    }
    ui::Dialog::onCommand(id, code, control);
}

void CReflasherDlg::onOk() {
    // Enter: an update when both the update and the close button would take a click.
    if (flow_ && ok_ && ok_->isEnabled() && close_ && close_->isEnabled()) {
        flow_->startUpdate();
    }
}

void CReflasherDlg::onCancel() {
    // Escape and close requests wait while an update is requested or running.
    if (close_ && !close_->isEnabled()) {
        return;
    }
    exitWith(ExitCode);
}

void CReflasherDlg::onButtonDown(ui::MouseButton button, gfx::Point p, unsigned keys) {
    if (button == ui::MouseButton::Left) {
        // Posts a caption hit for every left press, so the borderless window can be dragged by any
        // part of its body.
        post(ui::msg::NcLButtonDown, ui::kHitCaption, ui::packPoint(clientToScreen(p)));
    }
    ui::Dialog::onButtonDown(button, p, keys);
}

} // namespace lumetta
