#pragma once

#include "device/channel/CommandCatalogue.h"
#include "skin/widgets/CBaseDlg.h"
#include "skin/widgets/CBitmapBtn.h"

#include <chrono>
#include <functional>
#include <string>

namespace lumetta {

// The main window's third page: the keyboard's firmware version, the program's version and a
// button that opens the more-information address in the browser.
class CAboutDlg : public CBaseDlg {
public:
    using Sleeper = std::function<void(std::chrono::milliseconds)>;
    using Opener = std::function<bool(std::string_view)>;

    // The program's version is read from the skin's "Skins.xml" now.
    CAboutDlg();

    // Asks the keyboard for its firmware information, version record and application record,
    // each step up to retryCount times with a 500 ms sleep after a failed try; a step that fails
    // every time leaves the firmware text as it was. Returns whether the text was replaced.
    bool readFirmwareVersion(CommandCatalogue& channel);
    // The buttons show the two version texts (repainted only when changed).
    void refreshTexts();

    std::u16string softwareVersion;
    std::u16string firmwareVersion;
    int retryCount = 15;
    FirmwareInfoBlock firmwareInfo{};
    FirmwareRecordBlock versionRecord{};
    FirmwareRecordBlock appRecord{};
    // Tests replace these.
    Sleeper sleep;
    Opener openAddress;

    CBitmapBtn firmwareButton, softwareButton, moreInfoButton;

protected:
    bool onInitDialog() override;
    void LoadSkin() override;
    void CreateControls() override;
    void onCommand(int id, int code, ui::WindowHandle control) override;
};

} // namespace lumetta
