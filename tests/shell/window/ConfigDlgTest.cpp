// The main window on the headless display against the simulated keyboard, with the simulator's
// own state as the witness of what the keyboard was told.
#include "support/KbsimProcess.h"
#include "UiHarness.h"

#include "device/channel/HidlinkApi.h"
#include "shell/window/CConfigDlg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>

namespace lumetta {
namespace {

namespace fs = std::filesystem;
using testing::KbsimProcess;
using testing::TempFolder;

// Runs the window's clock and messages until `done` holds or ten seconds of real time passed.
bool waitFor(test::UiHarness& h, const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        h.advance(std::chrono::milliseconds(20));
    }
    return true;
}

class ConfigDlgTest : public ::testing::Test {
protected:
    std::unique_ptr<CConfigDlg> makeWindow() {
        CConfigDlg::Settings settings;
        settings.programFolder = work.path();
        settings.programFile = work.path() / "Lumetta";
        settings.sizeFolder = "1366x768/";
        settings.profileBase = work.path() / "profiles";
        fs::create_directories(settings.profileBase);
        settings.packageMessages = &packageMessages;
        auto window = std::make_unique<CConfigDlg>(linkedHidlinkApi(), settings);
        window->create(nullptr);
        window->show();
        return window;
    }
    bool idle(CConfigDlg& window) {
        return window.tabButtons[0].isEnabled() && !window.session().busy() &&
               !window.session().passRunning();
    }

    test::UiHarness h;
    TempFolder work{"lumetta-window"};
    RecordingMessageSink packageMessages;
};

TEST_F(ConfigDlgTest, WithoutAKeyboardTheNoKeyboardNoticeStandsInForThePages) {
    TempFolder empty{"lumetta-nokeyboard"};
    fs::create_directories(empty.path() / "sys/class/hidraw");
    fs::create_directories(empty.path() / "dev");
    ::setenv("HIDLINK_SYSFS_ROOT", (empty.path() / "sys").c_str(), 1);
    ::setenv("HIDLINK_DEV_ROOT", (empty.path() / "dev").c_str(), 1);
    auto window = makeWindow();
    ASSERT_TRUE(waitFor(h, [&] { return window->messageWindow() != nullptr; }));
    EXPECT_EQ(window->messageWindow()->section, u"NO_KEYBOARD");
    EXPECT_EQ(window->messageWindow()->messageKey(), u"NO_KEYBOARD");
    EXPECT_TRUE(window->noKeyboardShown);
    EXPECT_TRUE(window->noDeviceLook);
    EXPECT_TRUE(window->closeButton.isVisible());
    EXPECT_FALSE(window->aboutPage.isVisible());
    EXPECT_FALSE(window->tabButtons[0].isEnabled());
}

TEST_F(ConfigDlgTest, TheKeyboardIsReadFollowedAndPutBack) {
    KbsimProcess keyboard;
    ASSERT_TRUE(keyboard.running());
    keyboard.exportRoots();
    keyboard.control("press-profile-key");
    keyboard.control("press-profile-key");
    auto window = makeWindow();

    // Arrival: set-up, one second, the full read; the keyboard's profile becomes the current one.
    ASSERT_TRUE(waitFor(h, [&] { return idle(*window); }));
    EXPECT_EQ(window->store().currentProfile, 2);
    EXPECT_EQ(window->session().deviceProfile(), 2);
    EXPECT_TRUE(window->store() == window->savedStore());
    EXPECT_EQ(window->messageWindow(), nullptr);
    EXPECT_NE(keyboard.values("state")["led-mode"], "0");
    // No updater beside the program: the package loader said so, and nothing was offered.
    EXPECT_FALSE(packageMessages.messages.empty());
    EXPECT_FALSE(window->firmwareCheckRequested);

    // A switch made on the keyboard is followed and is no unsaved change.
    keyboard.control("press-profile-key");
    ASSERT_TRUE(waitFor(h, [&] { return window->store().currentProfile == 3; }));
    EXPECT_TRUE(window->store() == window->savedStore());

    // Closing: the keyboard runs the profile it reported, in its normal mode.
    window->post(ui::msg::Close);
    ASSERT_TRUE(waitFor(h, [&] { return !window->exists(); }));
    const auto state = keyboard.values("state");
    EXPECT_EQ(state.at("led-mode"), "0");
    EXPECT_EQ(state.at("current-profile"), "3");
}

TEST_F(ConfigDlgTest, ClosingWithUnsavedChangesAsksFirst) {
    KbsimProcess keyboard;
    ASSERT_TRUE(keyboard.running());
    keyboard.exportRoots();
    auto window = makeWindow();
    ASSERT_TRUE(waitFor(h, [&] { return idle(*window); }));
    window->store().profiles[1].name[0] ^= 0x41;
    std::vector<std::u16string> asked;
    int answer = CWarnDlg::END_DECLINED;
    window->runQuestion = [&](CWarnDlg& question) {
        asked.push_back(question.messageKey());
        return answer;
    };
    for (const int given : {CWarnDlg::END_DECLINED, CWarnDlg::END_CONFIRMED}) {
        answer = given;
        window->post(ui::msg::Command, 0,
                     static_cast<ui::LParam>(window->closeButton.handle().value()));
        h.pump();
        h.advance(std::chrono::milliseconds(50));
        EXPECT_EQ(window->exists(), given == CWarnDlg::END_DECLINED);
    }
    EXPECT_EQ(asked, (std::vector<std::u16string>{u"NO_SAVE", u"NO_SAVE"}));
}

} // namespace
} // namespace lumetta
