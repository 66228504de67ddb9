/*
 * Builds the firmware window, which compares three versions and offers an update. onInitDialog
 * runs checkFirmware. That call loads the packaged header from the updater's file, asks the
 * keyboard through flash::GetInfo, stores the version texts and returns UPDATE_DUE, NO_UPDATE or
 * NO_IMAGE into checkResult. setTextsAndButtons then writes the lines and enables the buttons from
 * that result. The buttons end the modal run with END_NOTHING_TO_DO or END_UPDATE_CHOSEN. Through
 * onCancel the run ends with END_UPDATE_DECLINED when an update had been offered.
 */
#include "shell/dialogs/CInfoDlg.h"

#include "platform/gfx/Painter.h"
#include "platform/ui/MessageBox.h"
#include "profiles/DebugLog.h"
#include "profiles/SoftwareVersion.h"
#include "shell/dialogs/CWarnDlg.h"
#include "shell/dialogs/FirmwareHandOff.h"
#include "shell/dialogs/FirmwareVersionText.h"
#include "skin/files/SkinStore.h"
#include "skin/files/Utf16Text.h"
#include "skin/text/SkinText.h"
#include "skin/widgets/CreateSkinButton.h"
#include "updater/flash/KeyboardInfo.h"
#include "updater/package/FirmwarePackage.h"
#include "updater/package/ImageSelection.h"

#include <thread>

namespace lumetta {

namespace {

constexpr gfx::SysColor WHITE = 0xFFFFFF;
// The version lines lie on the window's dark ground: the skin's light text colour there.
constexpr gfx::SysColor LINE_TEXT = 0xEEEAE8;
constexpr int TITLE_HEIGHT = 29;
constexpr int TITLE_WEIGHT = 900;

// Shows the package loader's messages in a message box over the window.
class BoxMessages final : public MessageSink {
public:
    explicit BoxMessages(ui::Window* owner) : owner_(owner) {}
    void show(const UserMessage& message) override {
        // An empty caption falls back to the program name, and only error messages get an icon.
        ui::messageBox(owner_, message.text, message.caption.empty() ? "Lumetta" : message.caption,
                       message.icon == MessageIcon::Error ? ui::MessageBoxIcon::Error
                                                          : ui::MessageBoxIcon::None);
    }

private:
    ui::Window* owner_;
};

} // namespace

CInfoDlg::CInfoDlg(CommandCatalogue& channel, std::filesystem::path programFolder)
    : programVersion(readSoftwareVersion(programFolder)),
      sleep([](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); }),
      channel_(channel), updaterPath_(updaterPathIn(programFolder)) {
    section = u"InfoDlg";
    skinFolder = "PopDlg";
    // The default confirmation runs a modal question over this window, and only its confirming
    // answer counts as yes.
    confirmUpdate = [](CInfoDlg& dialog) {
        CWarnDlg question;
        question.setSections(u"WarnDlg");
        question.setMessageKey(u"FW_UPDATES");
        return question.runModal(&dialog) == CWarnDlg::END_CONFIRMED;
    };
}

int CInfoDlg::checkFirmware() {
    // Header is cleared first, so a package that fails to load leaves an empty header and an empty
    // packaged version rather than the previous check's.
    Header = PackageHeader{};
    BoxMessages boxes(this);
    FirmwarePackage package;
    if (loadFirmwarePackage(updaterPath_, messages ? *messages : boxes, package)) {
        Header = package.header;
    }
    packagedVersion = fieldText(Header.VersionText);
    // Cleared so that a failed keyboard read shows an empty firmware version instead of an earlier
    // one.
    state.VersionRecord = {};
    flash::GetInfo(channel_, Header, state, sleep);
    keyboardVersion = firmwareVersionText(state.VersionRecord);
    if (handle()) {
        invalidate();
    }
    // A negative SelectedImage means no image was chosen. The same value indexes Header.Images
    // below, so this test has to come first.
    if (state.SelectedImage < 0) {
        return NO_IMAGE;
    }
    const KeyboardVersion version = flash::applicationVersion(state.AppInfo);
    if (hasNoValidVersion(version)) {
        return NO_UPDATE;
    }
    return isPackageNewer(Header.Images[state.SelectedImage], version) ? UPDATE_DUE : NO_UPDATE;
}

bool CInfoDlg::onInitDialog() {
    writeLog("Info Dlg Read Init");
    CBaseDlg::onInitDialog();
    setTitle("Lumetta – Firmware");
    setRole(WARN_DLG_ROLE);
    centerOn(owner());
    // The check has to run before setTextsAndButtons, which reads checkResult and the version
    // texts.
    checkResult = checkFirmware();
    setTextsAndButtons();
    writeLog("Info Dlg Read Init Finish");
    setTopmost(true);
    return true;
}

void CInfoDlg::CreateControls() {
    for (CBitmapListBtn* line : {&softwareLine, &firmwareLine, &packageLine}) {
        CBitmapBtn::CaptionColors colors = line->GetCaptionColors();
        colors.normal = LINE_TEXT;
        line->SetCaptionColors(colors);
    }
    CreateSkinButton(softwareLine, section, u"STR_VER_SW", context, *this,
                     {.readText = true, .textFormat = 1});
    CreateSkinButton(firmwareLine, section, u"STR_VER_FW", context, *this,
                     {.readText = true, .textFormat = 1});
    CreateSkinButton(packageLine, section, u"STR_VER_UPDATE", context, *this,
                     {.readText = true, .textFormat = 1});
    CreateSkinButton(okButton, section, u"BUTTON_OK", context, *this,
                     {.readText = true, .textFormat = 1});
    CreateSkinButton(updateButton, section, u"BUTTON_UPDATE", context, *this,
                     {.readText = true, .textFormat = 1});
    CreateSkinButton(closeButton, section, u"BUTTON_CLOSE", context, *this,
                     {.readText = true, .textFormat = 1});
}

void CInfoDlg::setTextsAndButtons() {
    SkinStore& skin = SkinStore::Process();
    softwareLine.SetText(skin.StringValue(section, u"STR_VER_SW") + programVersion);
    firmwareLine.SetText(skin.StringValue(section, u"STR_VER_FW") + keyboardVersion);
    packageLine.SetText(skin.StringValue(section, u"STR_VER_UPDATE") + packagedVersion);
    const auto disable = [](CBitmapBtn& button) {
        button.SetChecked(false);
        button.enable(false);
    };
    // UPDATE_DUE enables update and disables OK, leaving close as the way to decline, and marks
    // the offer so that onCancel ends with END_UPDATE_DECLINED. NO_UPDATE enables update without
    // touching OK. NO_IMAGE disables update.
    switch (checkResult) {
    case UPDATE_DUE:
        updateButton.enable(true);
        disable(okButton);
        UpdateOffered = true;
        break;
    case NO_UPDATE:
        updateButton.enable(true);
        break;
    default:
        disable(updateButton);
        break;
    }
}

void CInfoDlg::DrawSkin(gfx::Painter& painter) {
    SkinStore& skin = SkinStore::Process();
    std::u16string face = skin.StringValue(u"GLOBAL", u"FONT");
    // An empty GLOBAL FONT value falls back to Arial.
    if (face.empty()) {
        face = u"Arial";
    }
    // save and restore keep the title's font and colours from reaching later drawing on the same
    // painter.
    painter.save();
    painter.setFont(gfx::Font::create(Utf16ToUtf8(face), TITLE_HEIGHT, TITLE_WEIGHT));
    painter.setTextColor(WHITE);
    painter.setTextBackground(std::nullopt);
    DrawSkinText(painter, skin.StringValue(section, u"STR_TITLE"), section, u"STR_TITLE", 0, 0,
                 gfx::TextFormat::Center | gfx::TextFormat::VCenter | gfx::TextFormat::SingleLine);
    painter.restore();
}

void CInfoDlg::onCommand(int id, int code, ui::WindowHandle control) {
    if (control == okButton.handle()) {
        endDialog(END_NOTHING_TO_DO);
        return;
    }
    if (control == closeButton.handle()) {
        onCancel();
        return;
    }
    if (control == updateButton.handle()) {
        // A declined confirmation, or no confirmation set at all, leaves the window open.
        if (confirmUpdate && confirmUpdate(*this)) {
            endDialog(END_UPDATE_CHOSEN);
        }
        return;
    }
    CBaseDlg::onCommand(id, code, control);
}

} // namespace lumetta
