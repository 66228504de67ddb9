#pragma once

#include "device/channel/CommandCatalogue.h"
#include "skin/widgets/CBaseDlg.h"
#include "skin/widgets/CBitmapBtn.h"
#include "skin/widgets/CBitmapListBtn.h"
#include "skin/widgets/MessageWindowFlag.h"
#include "updater/flash/UpdaterState.h"
#include "updater/package/MessageSink.h"
#include "updater/package/PackageHeader.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace lumetta {

// The firmware information window: the program's version, the keyboard's firmware version and
// the version packaged with the updater beside the configurator, and the offer to update.
class CInfoDlg : public CBaseDlg {
public:
    // End codes.
    static constexpr int END_NOTHING_TO_DO = 1;
    static constexpr int END_UPDATE_DECLINED = 2;
    static constexpr int END_UPDATE_CHOSEN = 6;
    // checkFirmware's results.
    static constexpr int UPDATE_DUE = -1;
    static constexpr int NO_UPDATE = 0;
    static constexpr int NO_IMAGE = 1;

    using Sleeper = std::function<void(std::chrono::milliseconds)>;

    // `programFolder` is the configurator's; the updater is "Reflasher/Reflasher" in it.
    CInfoDlg(CommandCatalogue& channel, std::filesystem::path programFolder);

    // Loads the package's header from the updater's file (its failures are told through
    // `messages`), reads the keyboard's information and chooses the image: UPDATE_DUE when the
    // packaged firmware is newer, NO_UPDATE when it is not or the keyboard has no valid version,
    // NO_IMAGE when no image fits or the keyboard's information could not be read.
    int checkFirmware();

    const std::filesystem::path& updaterPath() const { return updaterPath_; }

    PackageHeader Header{};
    flash::UpdaterState state;
    std::u16string programVersion;
    std::u16string keyboardVersion;
    std::u16string packagedVersion;
    bool UpdateOffered = false;
    int checkResult = NO_IMAGE;

    // Where the package loader's messages go; a message box over the window unless replaced.
    MessageSink* messages = nullptr;
    // Tests replace the 500 ms sleeps between tries.
    Sleeper sleep;
    // Asks to confirm the update; a modal "FW_UPDATES" question unless replaced. True: update.
    std::function<bool(CInfoDlg&)> confirmUpdate;

    CBitmapListBtn softwareLine, firmwareLine, packageLine;
    CBitmapBtn okButton, updateButton, closeButton;

protected:
    bool onInitDialog() override;
    void CreateControls() override;
    void DrawSkin(gfx::Painter& painter) override;
    void onCommand(int id, int code, ui::WindowHandle control) override;
    void onOk() override { endDialog(END_NOTHING_TO_DO); }
    void onCancel() override { endDialog(UpdateOffered ? END_UPDATE_DECLINED : END_NOTHING_TO_DO); }

private:
    void setTextsAndButtons();

    CommandCatalogue& channel_;
    std::filesystem::path updaterPath_;
    MessageWindowFlag flag_;
};

} // namespace lumetta
