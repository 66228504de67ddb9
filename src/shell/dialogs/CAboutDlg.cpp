/*
 * Shows the program's and the keyboard's firmware versions on two skin buttons, and opens a third
 * button's text as an address. The constructor reads the program version at once.
 * readFirmwareVersion later fills the firmware blocks and text from the keyboard and pushes both
 * texts to the buttons through refreshTexts, which onInitDialog also calls once the window exists.
 * LoadSkin paints the fixed labels onto the background before the buttons are cut from it, and
 * CreateControls sets the caption colours before the buttons are created from the skin.
 */
#include "shell/dialogs/CAboutDlg.h"

#include "platform/gfx/Painter.h"
#include "platform/os/Utf16.h"
#include "profiles/Browser.h"
#include "profiles/SoftwareVersion.h"
#include "shell/dialogs/FirmwareVersionText.h"
#include "skin/files/SkinStore.h"
#include "skin/text/SkinText.h"
#include "skin/widgets/CreateSkinButton.h"

#include <thread>

namespace lumetta {

namespace {

constexpr auto RETRY_SLEEP = std::chrono::milliseconds(500);
constexpr gfx::TextFormat LABEL_FORMAT =
    gfx::TextFormat::SingleLine | gfx::TextFormat::VCenter | gfx::TextFormat::EndEllipsis;
constexpr gfx::SysColor RED = 0x0000FF;
constexpr gfx::SysColor WHITE = 0xFFFFFF;
constexpr gfx::SysColor LINK = 0x00009B;

} // namespace

CAboutDlg::CAboutDlg()
    : softwareVersion(readSoftwareVersion(SkinStore::Process().ProgramFolder())),
      sleep([](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); }),
      openAddress([](std::string_view address) { return openInBrowser(address); }) {
    section = u"ABOUT";
}

bool CAboutDlg::readFirmwareVersion(CommandCatalogue& channel) {
    // Runs a step up to retryCount times and sleeps after every failed try, the last one included:
    // with 15 tries, a step that never succeeds costs 15 pauses of 500 ms, 7.5 s in all. A
    // retryCount of zero or less fails at once without trying.
    const auto tryStep = [&](const std::function<bool()>& step) {
        for (int attempt = 0; attempt < retryCount; ++attempt) {
            if (step()) {
                return true;
            }
            sleep(RETRY_SLEEP);
        }
        return false;
    };
    // The three reads run in this order, and the first step that fails on every try ends the
    // method, so firmwareVersion and the buttons keep their old text even though blocks read
    // earlier may already be replaced.
    if (!tryStep([&] { return channel.ReadFirmwareInfo(firmwareInfo) == 0; })) {
        return false;
    }
    const bool versionRead = tryStep([&] {
        // A fresh zeroed block for each try keeps a failed try from inheriting an earlier try's
        // bytes, and versionRecord takes the block of failed tries too.
        FirmwareRecordBlock record{};
        const int result = channel.ReadFirmwareRecord(0, record);
        versionRecord = record;
        return result == 0;
    });
    if (!versionRead) {
        return false;
    }
    const bool appRead = tryStep([&] {
        std::uint32_t index = 0;
        const int indexResult = channel.ReadFirmwareVersionIndex(index);
        // A failed index read falls back to record 0, but the try still counts as failed.
        if (indexResult != 0) {
            index = 0;
        }
        // The index is cut to 8 bits, so an index of 256 would read record 0.
        const int recordResult =
            channel.ReadFirmwareRecord(static_cast<std::uint8_t>(index), appRecord);
        return indexResult == 0 && recordResult == 0;
    });
    if (!appRead) {
        return false;
    }
    firmwareVersion = firmwareVersionText(versionRecord);
    refreshTexts();
    return true;
}

void CAboutDlg::refreshTexts() {
    const auto show = [](CBitmapBtn& button, const std::u16string& text) {
        if (button.GetText() != text) {
            button.SetText(text);
            // The repaint is asked for only once the window exists, so the texts can be set before
            // creation.
            if (button.handle()) {
                button.invalidate();
            }
        }
    };
    show(softwareButton, softwareVersion);
    show(firmwareButton, firmwareVersion);
}

bool CAboutDlg::onInitDialog() {
    CBaseDlg::onInitDialog();
    refreshTexts();
    return true;
}

void CAboutDlg::LoadSkin() {
    CBaseDlg::LoadSkin();
    if (background.empty()) {
        return;
    }
    gfx::Painter painter(background);
    painter.setTextColor(RED);
    painter.setTextBackground(std::nullopt);
    for (std::u16string_view key : {u"STR_FW_VER", u"STR_SW_VER", u"STR_MORE_INFO"}) {
        DrawSkinString(painter, section, key, 0, 0, LABEL_FORMAT);
    }
}

void CAboutDlg::CreateControls() {
    for (CBitmapBtn* button : {&firmwareButton, &softwareButton}) {
        button->SetCaptionColors({.normal = WHITE, .hot = button->GetCaptionColors().hot});
        button->SetCaptionColors({.normal = button->GetCaptionColors().normal, .hot = WHITE});
    }
    moreInfoButton.SetCaptionColors({.normal = LINK, .hot = moreInfoButton.GetCaptionColors().hot});
    moreInfoButton.SetCaptionColors(
        {.normal = moreInfoButton.GetCaptionColors().normal, .hot = WHITE});
    CreateSkinButton(firmwareButton, section, u"BUTTON_FW_VER", context, *this,
                     {.readText = true, .textFormat = 1});
    CreateSkinButton(softwareButton, section, u"BUTTON_SW_VER", context, *this,
                     {.readText = true, .textFormat = 1});
    CreateSkinButton(moreInfoButton, section, u"BUTTON_MORE_INFO", context, *this,
                     {.readText = true, .textFormat = 1});
}

void CAboutDlg::onCommand(int id, int code, ui::WindowHandle control) {
    if (control == moreInfoButton.handle()) {
        openAddress(os::utf16ToUtf8(moreInfoButton.GetText()));
        return;
    }
    CBaseDlg::onCommand(id, code, control);
}

} // namespace lumetta
