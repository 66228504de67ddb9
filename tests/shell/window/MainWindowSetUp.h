#pragma once
// What the main window's tests share: the window's settings over a temporary program folder, and
// a wait that runs the window's clock and messages until a condition holds.
#include "UiHarness.h"

#include "shell/window/CConfigDlg.h"
#include "updater/package/MessageSink.h"

#include <chrono>
#include <filesystem>
#include <functional>

namespace lumetta::test {

// The staged skin's smallest size; the profile folder is made empty.
inline CConfigDlg::Settings mainWindowSettings(const std::filesystem::path& folder,
                                               RecordingMessageSink& packageMessages) {
    CConfigDlg::Settings settings;
    settings.programFolder = folder;
    settings.programFile = folder / "Lumetta";
    settings.sizeFolder = "1366x768/";
    settings.profileBase = folder / "profiles";
    std::filesystem::create_directories(settings.profileBase);
    settings.packageMessages = &packageMessages;
    return settings;
}

// Until `done` holds, or false after `limit` of real time.
inline bool waitFor(UiHarness& h, const std::function<bool()>& done,
                    std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        h.advance(std::chrono::milliseconds(20));
    }
    return true;
}

// Read, set up and waiting for the user: the tabs answer and no pass runs or waits.
inline bool windowIdle(CConfigDlg& window) {
    return window.tabButtons[0].isEnabled() && !window.session().busy() &&
           !window.session().passRunning();
}

} // namespace lumetta::test
