#pragma once

#include "device/channel/HidlinkApi.h"
#include "device/channel/IAP_CUSBDriver.h"
#include "lighting/pages/CLedDlg.h"
#include "platform/core/TerminationSignals.h"
#include "profiles/page/CProfileDlg.h"
#include "shell/dialogs/CAboutDlg.h"
#include "shell/dialogs/CInfoDlg.h"
#include "shell/dialogs/CWarnDlg.h"
#include "shell/dialogs/FirmwareHandOff.h"
#include "shell/session/KeyboardLink.h"
#include "skin/widgets/CBaseDlg.h"
#include "skin/widgets/CBitmapBtn.h"
#include "skin/widgets/CLoadingDlg.h"
#include "skin/widgets/CProgressDlg.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace lumetta {

// The configurator's main window: it owns the keyboard link (command channel, profiles, device
// session), the bootloader watch channel, the pages and the message windows, opens the channels
// right after it is shown, follows the keyboard through arrival, reading, saving, resets and
// removal, asks before unsaved changes are lost and puts the keyboard back when it ends.
class CConfigDlg : public CBaseDlg {
public:
    static constexpr ui::TimerId CONNECT_TIMER = 65537;
    static constexpr int PAGE_LED = 0;
    static constexpr int PAGE_PROFILE = 1;
    static constexpr int PAGE_ABOUT = 2;

    struct Settings {
        std::filesystem::path programFolder;
        // The configurator's own file, which the updater starts again.
        std::filesystem::path programFile;
        std::string sizeFolder;
        bool firmwareCheckRequested = false;
        std::uint8_t languageCode = 255;
        // Where the profile files live; empty: the user's application folder.
        std::filesystem::path profileBase;
        // Where the package loader's messages go; null: message boxes.
        MessageSink* packageMessages = nullptr;
        // Why no keyboard could be opened although one is attached (a permission the user
        // lacks), asked when no channel opens; empty when there is no such keyboard.
        std::function<std::string()> blockedKeyboard;
        // Prints "presented" on standard output once the first frame is on the screen, for
        // start-up measurements.
        bool reportFirstFrame = false;
    };

    CConfigDlg(const HidlinkApi& api, Settings settings);
    ~CConfigDlg() override;

    void showPage(int index);
    int switchToProfile(int p);

    KeyboardLink& link() { return *link_; }
    DeviceSession& session() { return link_->session(); }
    ProfileStore& store() { return link_->store(); }
    ProfileStore& savedStore() { return link_->saved(); }
    CWarnDlg* messageWindow() { return messageWindow_.get(); }
    const std::filesystem::path& profileBase() const { return settings_.profileBase; }
    int currentPage = PAGE_LED;
    int subDialogTop = 0;
    bool firmwareCheckRequested = false;
    bool noDeviceLook = false;
    bool updaterStarted = false;
    bool noKeyboardShown = false;
    // The keyboard went away and the user chose to keep the unsaved changes: the pages stay,
    // the title bar says the keyboard is gone, and saving stores on disk only.
    bool keyboardGone = false;
    // The kept changes have not reached a keyboard yet: the next arrival asks whether to write
    // them or to read the keyboard's profiles over them.
    bool changesKept = false;

    CLedDlg ledPage;
    CProfileDlg profilePage;
    CAboutDlg aboutPage;
    CLoadingDlg loadingWindow;
    CProgressDlg progressWindow;
    CBitmapBtn minButton, closeButton;
    std::array<CBitmapBtn, 3> tabButtons;

    // Tests answer the windows this one runs modally, and stand in for starting the updater.
    // runQuestion runs a question over the dimming overlay, runMessage without it.
    std::function<int(CWarnDlg&)> runQuestion;
    std::function<int(CWarnDlg&)> runMessage;
    std::function<int(CInfoDlg&)> runFirmwareWindow;
    ProgramStarter startProgram;

    // Runs the firmware information window on a channel; its end code.
    int showFirmwareInfo(CommandCatalogue& channel);
    // Posts a close request to every message window that is up (at most three).
    void closeMessageWindows();
    // The window manager's close (its close button, Alt+F4, a taskbar): the close button's way,
    // with its question, after the running pass.
    void requestClose();

protected:
    bool onInitDialog() override;
    void CreateControls() override;
    void DrawSkin(gfx::Painter& painter) override;
    void paint(gfx::Painter& painter) override;
    void onTimer(ui::TimerId id) override;
    void onCommand(int id, int code, ui::WindowHandle control) override;
    ui::LResult windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) override;
    void onClose() override;
    void onDestroy() override;
    void onOk() override {}
    void onCancel() override {}

private:
    void onDevicePlug(ui::WParam channel, ui::LParam arrived);
    void onKeyboardArrived();
    void onKeyboardGone();
    // The close button: asks about unsaved changes, then closes.
    void askAndClose();
    // Ends the window (and with it the program); the exit step runs at its destruction.
    void closeNow();
    // A termination signal: open questions are cancelled and the window closes in order.
    void endOnSignal();
    // The save pass under the progress band.
    void saveToKeyboard(bool currentOnly, bool diskWritten = true);
    void onLoadDone(int profile);
    void onSaveToDevice(bool currentOnly, bool diskWritten);
    void onProfileReset(int profile);
    void onProfileChanged(ui::WindowHandle sender);
    // The LED page shows the store's current profile.
    void showLedProfile();
    void connect();
    void showNoKeyboard(std::u16string extraText);
    void destroyMessageWindow();
    // The pages and the window buttons while the keyboard is being read, written or is missing.
    void hidePages(bool windowButtons);
    void createPages();
    void showCurrentPage();
    void startRead(int profile);
    // Shows a band (loading or progress window) at the bottom of this window, above the others.
    void showBand(CSkinBarDlg& band);
    // The profile page's message and question windows.
    int ask(std::u16string_view section, std::u16string_view messageKey, bool overlay);
    // The profile page checks the store's current profile and shows the names anew.
    void refreshProfilePage();

    Settings settings_;
    std::unique_ptr<KeyboardLink> link_;
    IAP_CUSBDriver iapDriver_;
    std::unique_ptr<CWarnDlg> messageWindow_;
    // The band whose bar shows the running pass's percentage.
    CSkinBarDlg* progressBand_ = nullptr;
    bool firstFramePainted_ = false;
    // From the arrival until its read has finished: the store then holds what is being read, no
    // change of the user's.
    bool arrivalReading_ = false;
    // The question about a keyboard that went away is up; an arrival meanwhile waits for it.
    bool goneQuestionUp_ = false;
    bool arrivalWaiting_ = false;
    std::unique_ptr<core::TerminationSignals> signals_;
};

} // namespace lumetta
