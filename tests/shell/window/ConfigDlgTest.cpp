// The main window on the headless display against the simulated keyboard, with the simulator's
// own state as the witness of what the keyboard was told.
#include "MainWindowSetUp.h"
#include "Recorder.h"
#include "UiHarness.h"
#include "support/KbsimProcess.h"
#include "support/NoKeyboard.h"

#include "device/channel/HidlinkApi.h"
#include "profiles/ProfileFiles.h"
#include "shell/window/CConfigDlg.h"
#include "shell/window/ShellMessages.h"
#include "skin/files/SkinStore.h"
#include "skin/widgets/CDlgLoading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetta {
namespace {

namespace fs = std::filesystem;
using testing::KbsimProcess;
using testing::TempFolder;

using test::waitFor;

// Runs the process as another user for its life (real and effective ids; root stays the saved
// id, so the test gets its rights back). Root may open anything, so a refused node can only be
// seen by someone else.
class RunAs {
public:
    explicit RunAs(uid_t user) {
        active_ =
            ::getuid() == 0 && ::setresgid(user, user, 0) == 0 && ::setresuid(user, user, 0) == 0;
    }
    ~RunAs() {
        if (active_) {
            [[maybe_unused]] const int u = ::setresuid(0, 0, 0);
            [[maybe_unused]] const int g = ::setresgid(0, 0, 0);
        }
    }
    bool active() const { return active_; }

private:
    bool active_ = false;
};

// The profile commands the host wrote to the simulated keyboard, from its report log, from
// line `from` on: "select p", "name p" (SetProfileName), "read-name p", "commit", "reset" and
// "mode m"; other commands are left out.
std::vector<std::string> profileCommands(const KbsimProcess& keyboard, std::size_t from = 0) {
    std::vector<std::string> commands;
    std::ifstream log(keyboard.logPath());
    std::size_t line = 0;
    for (std::string text; std::getline(log, text); ++line) {
        const auto at = text.find(" out ");
        if (line < from || at == std::string::npos || text.size() < at + 5 + 10) {
            continue;
        }
        const auto byte = [&](int i) {
            return std::stoi(text.substr(at + 5 + 2 * i, 2), nullptr, 16);
        };
        const int command = byte(0), sub = byte(1);
        const std::string index = std::to_string(byte(2));
        if (command == 0x51 && sub == 0x00) {
            commands.push_back("select " + std::to_string(byte(4)));
        } else if (command == 0x51 && sub == 0x01) {
            commands.push_back("name " + index);
        } else if (command == 0x52 && sub == 0x01) {
            commands.push_back("read-name " + index);
        } else if (command == 0x50 && sub == 0x55) {
            commands.push_back("commit");
        } else if (command == 0x50 && sub == 0x10) {
            commands.push_back("reset");
        } else if (command == 0x41) {
            commands.push_back("mode " + std::to_string(sub));
        }
    }
    return commands;
}

std::size_t logLines(const KbsimProcess& keyboard) {
    std::ifstream log(keyboard.logPath());
    std::size_t lines = 0;
    for (std::string text; std::getline(log, text);) {
        ++lines;
    }
    return lines;
}

// A top-level window of the given type that is shown, or null.
template <class T> T* shownWindow() {
    for (ui::Window* window : ui::Desktop::current()->topLevelWindows()) {
        if (auto* found = dynamic_cast<T*>(window); found && window->isVisible()) {
            return found;
        }
    }
    return nullptr;
}

// A window whose posted messages a running pass dispatches, one between two profiles: each
// records there the progress band's percentage, -1 while the band is hidden, and runs `check`.
struct BandWitness {
    explicit BandWitness(CConfigDlg& window, std::function<void()> check = {}) {
        recorder.createTop(gfx::Rect::fromSize(0, 0, 10, 10));
        recorder.onMessage = [&window, check = std::move(check), this](ui::MessageId id, ui::WParam,
                                                                       ui::LParam) {
            if (id == kLook) {
                seen.push_back(window.progressWindow.isVisible() ? window.progressWindow.Percent()
                                                                 : -1);
                if (check) {
                    check();
                }
            }
        };
    }
    void post(int times) {
        for (int i = 0; i < times; ++i) {
            recorder.post(kLook);
        }
    }

    static constexpr ui::MessageId kLook = core::msg::FirstUser + 7;
    test::Recorder recorder{"witness"};
    std::vector<int> seen;
};

class ConfigDlgTest : public ::testing::Test {
protected:
    ConfigDlgTest() { SkinStore::Process().Load(LUMETTA_STAGE_DIR, "1366x768/"); }
    std::unique_ptr<CConfigDlg> makeWindow() {
        auto window = std::make_unique<CConfigDlg>(
            linkedHidlinkApi(), test::mainWindowSettings(work.path(), packageMessages));
        window->create(nullptr);
        window->show();
        return window;
    }
    bool idle(CConfigDlg& window) { return test::windowIdle(window); }

    test::UiHarness h{{1400, 900}};
    TempFolder work{"lumetta-window"};
    RecordingMessageSink packageMessages;
};

TEST_F(ConfigDlgTest, WithoutAKeyboardTheNoKeyboardNoticeStandsInForThePages) {
    const testing::NoKeyboard noKeyboard;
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

TEST_F(ConfigDlgTest, AKeyboardThatMayNotBeOpenedIsExplainedOnStandardErrorAndInTheNotice) {
    KbsimProcess keyboard;
    ASSERT_TRUE(keyboard.running());
    keyboard.exportRoots();
    const fs::path node = keyboard.dev() / "hidraw1";
    ASSERT_EQ(::chmod(fs::canonical(node).c_str(), 0000), 0);
    fs::create_directories(work.path() / "profiles");
    for (const fs::path& folder : {keyboard.folder(), keyboard.root(), work.path()}) {
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    }
    const std::string requests = keyboard.values("state")["requests"];
    std::unique_ptr<CConfigDlg> window;
    std::string err;
    {
        RunAs nobody(65534);
        if (::getuid() == 0 && !nobody.active()) {
            GTEST_SKIP() << "cannot run as another user";
        }
        ::testing::internal::CaptureStderr();
        window = makeWindow();
        const bool shown = waitFor(h, [&] { return window->messageWindow() != nullptr; });
        err = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(shown);
    }
    // As it reads: without the joiners that keep names from breaking across lines.
    std::u16string extra = window->messageWindow()->extraText;
    std::erase(extra, u'\u2060');
    for (const std::string& part :
         {node.string(), std::string("permission denied"), std::string("70-lumetta.rules")}) {
        EXPECT_NE(err.find(part), std::string::npos) << part << " in " << err;
        EXPECT_NE(extra.find(std::u16string(part.begin(), part.end())), std::u16string::npos)
            << part;
    }
    // The notice takes "&" as a mnemonic mark: the command line's "&&" must still show as "&&".
    ASSERT_NE(err.find("&&"), std::string::npos);
    EXPECT_NE(extra.find(u"&&&&"), std::u16string::npos);
    EXPECT_TRUE(window->noKeyboardShown);
    EXPECT_EQ(keyboard.values("state")["requests"], requests) << "nothing reached the keyboard";
}

TEST_F(ConfigDlgTest, TheKeyboardIsReadFollowedAndPutBack) {
    KbsimProcess keyboard;
    ASSERT_TRUE(keyboard.running());
    keyboard.exportRoots();
    keyboard.control("press-profile-key");
    keyboard.control("press-profile-key");
    auto window = makeWindow();

    // Arrival: set-up, then the loading band; one second later its timer runs the full read and
    // the keyboard's profile becomes the current one.
    ASSERT_TRUE(waitFor(h, [&] { return window->loadingWindow.isVisible(); }));
    EXPECT_EQ(h.display().window(window->loadingWindow.nativeWindow())->role, "Lumetta WARN_DLG");
    EXPECT_EQ(h.display().window(window->nativeWindow())->title, "Lumetta");
    EXPECT_EQ(h.display().window(window->nativeWindow())->role, "Wrenfield_Lumetta_configure");
    EXPECT_EQ(window->loadingWindow.screenRect().bottom, window->screenRect().bottom);
    ASSERT_TRUE(waitFor(h, [&] { return idle(*window); }));
    EXPECT_FALSE(window->loadingWindow.isVisible());
    EXPECT_EQ(window->loadingWindow.Percent(), 100);
    EXPECT_EQ(window->profilePage.profileButtons[2].GetChecked(), true);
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
    EXPECT_TRUE(window->profilePage.profileButtons[3].GetChecked());

    // Saving shows the progress band over the hidden pages, the tabs greyed and the window's
    // buttons hidden; a message dispatched between profiles sees it.
    BandWitness witness(*window, [&] {
        EXPECT_TRUE(window->tabButtons[0].isVisible());
        EXPECT_FALSE(window->tabButtons[0].isEnabled());
        EXPECT_FALSE(window->closeButton.isVisible());
    });
    window->post(WM_SAVE_TO_DEVICE, 0, 0);
    witness.post(1);
    ASSERT_TRUE(waitFor(h, [&] { return !witness.seen.empty() && idle(*window); }));
    EXPECT_EQ(witness.seen, std::vector<int>{23}) << "after the first of six profiles";
    EXPECT_FALSE(window->progressWindow.isVisible());
    EXPECT_EQ(window->progressWindow.Percent(), 100);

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

namespace lumetta {
namespace {

TEST_F(ConfigDlgTest, TheUnsavedChangesQuestionIsAskedOverTheDimmingOverlay) {
    KbsimProcess keyboard;
    ASSERT_TRUE(keyboard.running());
    keyboard.exportRoots();
    auto window = makeWindow();
    ASSERT_TRUE(waitFor(h, [&] { return idle(*window); }));
    window->store().profiles[0].name[0] ^= 0x41;

    // While the question is up: the overlay covers the main window, and the question is answered
    // with OK.
    test::Recorder watcher{"watcher"};
    watcher.createTop(gfx::Rect::fromSize(0, 0, 10, 10));
    std::u16string askedKey;
    gfx::Rect covered;
    watcher.onMessage = [&](ui::MessageId id, ui::WParam wParam, ui::LParam) {
        if (id != ui::msg::Timer || wParam != 9) {
            return;
        }
        CWarnDlg* question = shownWindow<CWarnDlg>();
        CDlgLoading* overlay = shownWindow<CDlgLoading>();
        if (!question || !overlay) {
            return;
        }
        watcher.killTimer(9);
        askedKey = question->messageKey();
        covered = overlay->screenRect();
        question->post(ui::msg::Command, 0,
                       static_cast<ui::LParam>(question->okButton.handle().value()));
    };
    watcher.setTimer(9, std::chrono::milliseconds(20));
    window->post(ui::msg::Command, 0,
                 static_cast<ui::LParam>(window->closeButton.handle().value()));
    ASSERT_TRUE(waitFor(h, [&] { return !window->exists(); }));
    EXPECT_EQ(askedKey, u"NO_SAVE");
    EXPECT_EQ(covered.width(), 1200);
    EXPECT_EQ(covered.height(), 700);
    EXPECT_EQ(keyboard.values("state").at("led-mode"), "0") << "the exit step ran";
}

} // namespace
} // namespace lumetta

namespace lumetta {
namespace {

TEST_F(ConfigDlgTest, AKeyboardUnpluggedDuringAPassEndsTheProgramInTime) {
    const struct Row {
        const char* what;
        bool duringSave;
    } rows[] = {{"during the read", false}, {"during the save", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        KbsimProcess keyboard;
        ASSERT_TRUE(keyboard.running());
        keyboard.exportRoots();
        if (!row.duringSave) {
            // Past the arrival's set-up and the firmware reads, inside the six profiles.
            keyboard.control("unplug-after 120");
        }
        auto window = makeWindow();
        if (row.duringSave) {
            ASSERT_TRUE(waitFor(h, [&] { return idle(*window); }));
            keyboard.control("unplug-after 40");
            window->post(WM_SAVE_TO_DEVICE, 0, 0);
        }
        EXPECT_TRUE(waitFor(h, [&] { return !window->exists(); }))
            << "still open after the keyboard left";
        EXPECT_EQ(keyboard.values("state")["present"], "0");
    }
}

} // namespace
} // namespace lumetta

namespace lumetta {
namespace {

TEST_F(ConfigDlgTest, TheLedAndProfilePagesFollowEachOthersProfile) {
    KbsimProcess keyboard;
    ASSERT_TRUE(keyboard.running());
    keyboard.exportRoots();
    auto window = makeWindow();
    ASSERT_TRUE(waitFor(h, [&] { return idle(*window); }));
    EXPECT_TRUE(window->ledPage.isVisible());

    // Chosen on the profile page: the LED page shows that profile.
    window->profilePage.chooseProfile(4);
    h.advance(std::chrono::milliseconds(50));
    EXPECT_EQ(window->store().currentProfile, 4);
    EXPECT_EQ(window->ledPage.profileButton.GetText(), window->profilePage.caption(4));

    // Chosen on the LED page: the profile page checks it.
    window->ledPage.switchProfile(1);
    h.advance(std::chrono::milliseconds(50));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(window->profilePage.profileButtons[i].GetChecked(), i == 1) << i;
    }
    EXPECT_EQ(window->ledPage.profileButton.GetText(), window->profilePage.caption(1));

    // Switching to the other pages hides the LED page.
    window->showPage(CConfigDlg::PAGE_PROFILE);
    EXPECT_FALSE(window->ledPage.isVisible());
    EXPECT_TRUE(window->profilePage.isVisible());
    window->showPage(CConfigDlg::PAGE_LED);
    EXPECT_TRUE(window->ledPage.isVisible());
}

} // namespace
} // namespace lumetta

namespace lumetta {
namespace {

TEST_F(ConfigDlgTest, AKeyboardPluggedInAfterTheStartIsReadAndReplacesTheNotice) {
    KbsimProcess keyboard;
    ASSERT_TRUE(keyboard.running());
    keyboard.control("press-profile-key");
    keyboard.control("unplug");
    keyboard.exportRoots();
    auto window = makeWindow();
    ASSERT_TRUE(waitFor(h, [&] { return window->messageWindow() != nullptr; }));
    const std::size_t before = logLines(keyboard);

    keyboard.control("plug");
    ASSERT_TRUE(waitFor(h, [&] { return idle(*window) && window->messageWindow() == nullptr; }));
    EXPECT_FALSE(window->noKeyboardShown);
    EXPECT_TRUE(window->ledPage.isVisible());
    EXPECT_FALSE(window->loadingWindow.isVisible());
    EXPECT_EQ(window->loadingWindow.Percent(), 100);
    EXPECT_EQ(window->store().currentProfile, 1) << "the keyboard's profile";
    EXPECT_TRUE(window->profilePage.profileButtons[1].GetChecked());
    EXPECT_TRUE(window->store() == window->savedStore());
    // All six profiles were read, in order, after the transfer mode was set.
    std::vector<std::string> reads;
    for (const std::string& c : profileCommands(keyboard, before)) {
        if (c.starts_with("read-name") || c == "mode 3") {
            reads.push_back(c);
        }
    }
    EXPECT_EQ(reads,
              (std::vector<std::string>{"mode 3", "read-name 0", "read-name 1", "read-name 2",
                                        "read-name 3", "read-name 4", "read-name 5"}));

    // Unplugged while idle: the configurator ends.
    keyboard.control("unplug");
    EXPECT_TRUE(waitFor(h, [&] { return !window->exists(); }));
}

TEST_F(ConfigDlgTest, AKeyboardInItsBootloaderOpensTheFirmwareWindowFirst) {
    KbsimProcess keyboard;
    ASSERT_TRUE(keyboard.running());
    keyboard.exportRoots();
    // EnterBootloader written straight to the command interface (report id 0, then 11 00).
    {
        const int fd = ::open((keyboard.dev() / "hidraw1").c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        std::uint8_t report[65] = {0, 0x11, 0x00};
        ASSERT_EQ(::write(fd, report, sizeof report), ssize_t(sizeof report));
        ::close(fd);
    }
    ASSERT_TRUE(keyboard.waitForMode("bootloader"));
    const std::size_t before = logLines(keyboard);

    auto window = makeWindow();
    int shown = 0;
    bool mainHidden = false;
    window->runFirmwareWindow = [&](CInfoDlg&) {
        ++shown;
        mainHidden = !window->isVisible();
        return CInfoDlg::END_NOTHING_TO_DO;
    };
    // Whatever it ends with but an update, the configurator ends: there is nothing to edit.
    EXPECT_TRUE(waitFor(h, [&] { return !window->exists(); }));
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(mainHidden) << "the firmware window stands alone";
    EXPECT_TRUE(profileCommands(keyboard, before).empty()) << "no profile command went out";
}

TEST_F(ConfigDlgTest, AnUpdateHandsOverOnlyWhenTheUpdaterStarted) {
    struct Row {
        const char* what;
        bool starts;
    } rows[] = {{"the updater starts: the configurator closes", true},
                {"it cannot be started: the user is told and the configurator stays", false}};
    for (const Row& r : rows) {
        KbsimProcess keyboard; // firmware 1.2 build 5, one behind the staged package
        ASSERT_TRUE(keyboard.running());
        keyboard.exportRoots();
        fs::create_directories(work.path() / "Reflasher");
        fs::copy_file(fs::path(LUMETTA_STAGE_DIR) / "Reflasher" / "Reflasher",
                      work.path() / "Reflasher" / "Reflasher",
                      fs::copy_options::overwrite_existing);
        auto window = makeWindow();
        window->runFirmwareWindow = [](CInfoDlg&) { return CInfoDlg::END_UPDATE_CHOSEN; };
        std::vector<std::filesystem::path> started;
        window->startProgram = [&](const fs::path& program, const std::vector<std::string>&,
                                   const fs::path&) {
            started.push_back(program);
            return r.starts;
        };
        std::vector<std::u16string> told;
        window->runMessage = [&](CWarnDlg& message) {
            told.push_back(message.messageKey());
            return CWarnDlg::END_CONFIRMED;
        };
        if (r.starts) {
            ASSERT_TRUE(waitFor(h, [&] { return !window->exists(); })) << r.what;
            EXPECT_TRUE(told.empty()) << r.what;
        } else {
            ASSERT_TRUE(waitFor(h, [&] { return idle(*window); })) << r.what;
            EXPECT_TRUE(window->exists()) << r.what;
            EXPECT_FALSE(window->updaterStarted) << r.what;
            EXPECT_EQ(told, std::vector<std::u16string>{u"UPDATER_NOT_STARTED"}) << r.what;
        }
        EXPECT_EQ(started, std::vector<fs::path>{work.path() / "Reflasher" / "Reflasher"})
            << r.what;
    }
}

TEST_F(ConfigDlgTest, SavingAllProfilesShowsEachStepAndCommitsEveryProfile) {
    KbsimProcess keyboard;
    ASSERT_TRUE(keyboard.running());
    keyboard.exportRoots();
    keyboard.control("press-profile-key");
    auto window = makeWindow();
    ASSERT_TRUE(waitFor(h, [&] { return idle(*window); }));
    const std::size_t before = logLines(keyboard);

    // One message is dispatched after each profile: six witnesses see the percentage there.
    BandWitness witness(*window);
    window->post(WM_SAVE_TO_DEVICE, 0, 0);
    witness.post(6);
    ASSERT_TRUE(waitFor(h, [&] { return witness.seen.size() == 6 && idle(*window); }));
    EXPECT_EQ(witness.seen, (std::vector<int>{23, 36, 49, 62, 75, 88}));
    EXPECT_EQ(window->progressWindow.Percent(), 100);
    EXPECT_FALSE(window->progressWindow.isVisible());
    EXPECT_TRUE(window->ledPage.isVisible());

    // Per profile: select, name, (the upload), commit; at the end the current profile again.
    std::vector<std::string> expected = {"mode 3"};
    for (int p = 0; p < 6; ++p) {
        const std::string n = std::to_string(p);
        expected.insert(expected.end(), {"select " + n, "name " + n, "commit"});
    }
    expected.push_back("select 1");
    // The LED page may preview the profile it shows afterwards.
    std::vector<std::string> sent = profileCommands(keyboard, before);
    sent.resize(std::min(sent.size(), expected.size()));
    EXPECT_EQ(sent, expected);
    for (int p = 0; p < 6; ++p) {
        const auto live = keyboard.values("profile " + std::to_string(p));
        const auto committed = keyboard.values("profile " + std::to_string(p) + " committed");
        EXPECT_EQ(live.at("effect-list"), committed.at("effect-list")) << p;
        EXPECT_EQ(live.at("key-colors-0"), committed.at("key-colors-0")) << p;
    }
    EXPECT_TRUE(window->store() == window->savedStore());
}

TEST_F(ConfigDlgTest, AResetRestoresTheProfileOnTheKeyboardAndReadsItBack) {
    KbsimProcess keyboard;
    ASSERT_TRUE(keyboard.running());
    keyboard.exportRoots();
    auto window = makeWindow();
    ASSERT_TRUE(waitFor(h, [&] { return idle(*window); }));
    // The profile was named and saved.
    ProfileRecord& record = window->store().profiles[1];
    std::copy_n(u"Desk", 5, record.name);
    window->post(WM_SAVE_TO_DEVICE, 0, 0);
    ASSERT_TRUE(waitFor(
        h, [&] { return idle(*window) && keyboard.values("profile 1")["name"] == "Desk"; }));
    const std::size_t before = logLines(keyboard);

    window->post(WM_PROFILE_RESET, window->profilePage.handle().value(), 1);
    ASSERT_TRUE(waitFor(h, [&] { return window->loadingWindow.isVisible(); }));
    EXPECT_FALSE(window->tabButtons[0].isEnabled());
    ASSERT_TRUE(waitFor(h, [&] { return idle(*window) && !window->loadingWindow.isVisible(); }));

    // Reset on the keyboard, its name cleared, then only that profile read back.
    const std::vector<std::string> sent = profileCommands(keyboard, before);
    const std::vector<std::string> expected = {"select 1", "reset",    "name 1",
                                               "mode 3",   "select 1", "read-name 1"};
    ASSERT_GE(sent.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 6), expected);
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const std::string& c) { return c.starts_with("read-name"); }),
              1);
    EXPECT_EQ(keyboard.values("profile 1")["name"], "") << "the name was cleared";
    EXPECT_EQ(window->store().profiles[1].name[0], 0);
    EXPECT_TRUE(window->store() == window->savedStore()) << "a reset is no unsaved change";
    EXPECT_EQ(window->loadingWindow.Percent(), 100);
    EXPECT_TRUE(window->ledPage.isVisible());
}

} // namespace
} // namespace lumetta

namespace lumetta {
namespace {

// Unsaved changes for the tests below: profile 1 renamed in the store only.
void renameUnsaved(CConfigDlg& window, std::u16string_view name) {
    ProfileRecord& record = window.store().profiles[1];
    std::fill(std::begin(record.name), std::end(record.name), u'\0');
    std::copy(name.begin(), name.end(), record.name);
}

// The window manager's close (Alt+F4, a taskbar) is the close button: with unsaved changes it
// asks, and only a confirmation ends the program.
TEST_F(ConfigDlgTest, TheWindowManagersCloseAsksLikeTheCloseButton) {
    KbsimProcess keyboard;
    ASSERT_TRUE(keyboard.running());
    keyboard.exportRoots();
    auto window = makeWindow();
    ASSERT_TRUE(waitFor(h, [&] { return idle(*window); }));
    renameUnsaved(*window, u"Desk");
    std::vector<std::u16string> asked;
    int answer = CWarnDlg::END_DECLINED;
    window->runQuestion = [&](CWarnDlg& question) {
        asked.push_back(question.messageKey());
        return answer;
    };
    for (const int given : {CWarnDlg::END_DECLINED, CWarnDlg::END_CONFIRMED}) {
        answer = given;
        h.display().requestClose(window->nativeWindow());
        h.advance(std::chrono::milliseconds(50));
        EXPECT_EQ(window->exists(), given == CWarnDlg::END_DECLINED);
    }
    EXPECT_EQ(asked, (std::vector<std::u16string>{u"NO_SAVE", u"NO_SAVE"}));
    EXPECT_EQ(keyboard.values("state").at("led-mode"), "0") << "the exit step ran";
}

// However the end is asked for during the arrival's read (the window's close, the window
// manager's, a termination signal), the read runs to its end, then the exit step puts the
// keyboard back on its own profile, and nothing reaches the keyboard after it.
TEST_F(ConfigDlgTest, AnEndAskedForDuringTheReadWaitsForItAndPutsTheKeyboardBackLast) {
    const struct Row {
        const char* what;
        std::function<void(test::UiHarness&, CConfigDlg&)> end;
    } rows[] = {
        {"close", [](test::UiHarness&, CConfigDlg& w) { w.post(ui::msg::Close); }},
        {"window manager's close",
         [](test::UiHarness& h, CConfigDlg& w) { h.display().requestClose(w.nativeWindow()); }},
        {"SIGTERM", [](test::UiHarness&, CConfigDlg&) { ::raise(SIGTERM); }},
        {"SIGINT", [](test::UiHarness&, CConfigDlg&) { ::raise(SIGINT); }},
        {"SIGHUP", [](test::UiHarness&, CConfigDlg&) { ::raise(SIGHUP); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        KbsimProcess keyboard;
        ASSERT_TRUE(keyboard.running());
        keyboard.exportRoots();
        keyboard.control("press-profile-key");
        keyboard.control("press-profile-key");
        auto window = makeWindow();
        bool asked = false;
        window->runQuestion = [&](CWarnDlg&) {
            asked = true;
            return CWarnDlg::END_DECLINED;
        };
        // The end is asked for as the read starts; the read dispatches it after its first
        // profile.
        auto read = window->loadingWindow.loader;
        window->loadingWindow.loader = [&, read](int profile) {
            row.end(h, *window);
            read(profile);
        };
        ASSERT_TRUE(waitFor(h, [&] { return !window->exists(); })) << "still open";
        EXPECT_FALSE(asked) << "the read's profiles are no unsaved change";
        const auto state = keyboard.values("state");
        EXPECT_EQ(state.at("led-mode"), "0");
        EXPECT_EQ(state.at("current-profile"), "2") << "the profile the keyboard ran";
        std::vector<std::string> sent = profileCommands(keyboard);
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(sent.end() - 2, sent.end()),
                  (std::vector<std::string>{"select 2", "mode 0"}))
            << "the exit step comes last";
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "read-name 5"), 1)
            << "the read ran to its end";
    }
}

// A keyboard unplugged while the profiles differ from the saved copy: "NO_SAVE" is asked.
// Confirmed, the program ends. Kept, the pages stay usable with nothing over them, a save goes
// to disk only, and when the keyboard comes back the user chooses whether the kept changes are
// written to it or its profiles are read over them.
TEST_F(ConfigDlgTest, ChangesKeptWhenTheKeyboardLeavesAreWrittenOrReadOverWhenItReturns) {
    const struct Row {
        const char* what;
        int whenGone;
        int whenBack;
    } rows[] = {
        {"end", CWarnDlg::END_CONFIRMED, 0},
        {"keep, then write", CWarnDlg::END_DECLINED, CWarnDlg::END_CONFIRMED},
        {"keep, then read", CWarnDlg::END_DECLINED, CWarnDlg::END_DECLINED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        KbsimProcess keyboard;
        ASSERT_TRUE(keyboard.running());
        keyboard.exportRoots();
        fs::remove_all(work.path() / "profiles");
        auto window = makeWindow();
        ASSERT_TRUE(waitFor(h, [&] { return idle(*window); }));
        const std::string keyboardName = keyboard.values("profile 1 committed")["name"];
        ASSERT_NE(keyboardName, "Desk");
        renameUnsaved(*window, u"Desk");
        std::vector<std::u16string> asked;
        window->runQuestion = [&](CWarnDlg& question) {
            asked.push_back(question.messageKey());
            return question.messageKey() == u"NO_SAVE" ? row.whenGone : row.whenBack;
        };

        keyboard.control("unplug");
        if (row.whenGone == CWarnDlg::END_CONFIRMED) {
            EXPECT_TRUE(waitFor(h, [&] { return !window->exists(); }));
            EXPECT_EQ(asked, std::vector<std::u16string>{u"NO_SAVE"});
            continue;
        }
        ASSERT_TRUE(waitFor(h, [&] { return window->keyboardGone; }));
        h.advance(std::chrono::milliseconds(100));
        EXPECT_TRUE(window->exists());
        EXPECT_EQ(asked, std::vector<std::u16string>{u"NO_SAVE"});
        EXPECT_EQ(window->messageWindow(), nullptr) << "nothing covers the page";
        EXPECT_TRUE(window->ledPage.isVisible());
        EXPECT_TRUE(window->ledPage.saveButton.isVisible());
        EXPECT_TRUE(window->tabButtons[1].isEnabled());
        EXPECT_FALSE(window->store() == window->savedStore()) << "the changes are kept";

        // "Save and apply" without a keyboard: the files take the changes.
        window->ledPage.save();
        ASSERT_TRUE(
            waitFor(h, [&] { return idle(*window) && window->store() == window->savedStore(); }));
        ProfileRecord onDisk{};
        readProfileFile(profileFilePath(work.path() / "profiles", 1), onDisk);
        EXPECT_EQ(std::u16string(onDisk.name), u"Desk");
        EXPECT_TRUE(window->keyboardGone);

        keyboard.control("plug");
        ASSERT_TRUE(waitFor(h, [&] { return asked.size() == 2 && idle(*window); }));
        EXPECT_EQ(asked.back(), u"KEYBOARD_BACK");
        EXPECT_FALSE(window->keyboardGone);
        EXPECT_TRUE(window->ledPage.isVisible());
        const bool written = row.whenBack == CWarnDlg::END_CONFIRMED;
        EXPECT_EQ(keyboard.values("profile 1 committed")["name"], written ? "Desk" : keyboardName);
        EXPECT_EQ(std::u16string(window->store().profiles[1].name) == u"Desk", written);
        EXPECT_TRUE(window->store() == window->savedStore());
        EXPECT_NE(keyboard.values("state").at("led-mode"), "0") << "set up for previews";
    }
}

} // namespace
} // namespace lumetta
