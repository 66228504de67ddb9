// Pictures of the configurator's windows as people see them, at every size folder, for looking
// at: the main window with each page, the loading and progress bands, the notice without a
// keyboard (plain and with the permission text), each kind of message and question over the
// overlay or alone, and the firmware window with its update question. The keyboard is the
// simulated one; the updater beside the program is the staged one, whose firmware is newer, so
// the firmware window offers the update. Written to build/screenshots/configurator/<size>; the
// committed copies live in docs/screenshots/configurator/<size>.
#include "Recorder.h"
#include "UiHarness.h"
#include "support/KbsimProcess.h"

#include "device/access/KeyboardAccess.h"
#include "device/channel/HidlinkApi.h"
#include "shell/window/CConfigDlg.h"
#include "shell/window/ShellMessages.h"
#include "skin/files/SkinStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>

namespace lumetta {
namespace {

namespace fs = std::filesystem;
using testing::KbsimProcess;
using testing::TempFolder;

const fs::path kShots = fs::path(LUMETTA_BINARY_DIR) / "screenshots" / "configurator";
constexpr const char* kSizes[] = {"1366x768/", "1800x1125/", "2500x1563/"};

bool waitFor(test::UiHarness& h, const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        h.advance(std::chrono::milliseconds(20));
    }
    return true;
}

class ConfiguratorScreenshots : public ::testing::Test {
protected:
    // A program folder over the staged skin, with the staged updater beside it.
    ConfiguratorScreenshots() {
        fs::create_directories(program() / "Reflasher");
        for (const char* shared : {"Skins", "Fonts", "Skins.xml", "Strings.xml"}) {
            fs::create_symlink(fs::path(LUMETTA_STAGE_DIR) / shared, program() / shared);
        }
        fs::copy_file(fs::path(LUMETTA_STAGE_DIR) / "Reflasher" / "Reflasher",
                      program() / "Reflasher" / "Reflasher");
    }

    fs::path program() const { return work.path() / "program"; }

    std::unique_ptr<CConfigDlg> makeWindow(const std::string& size,
                                           std::function<std::string()> blocked = {}) {
        SkinStore::Process().Load(program(), size);
        CConfigDlg::Settings settings;
        settings.programFolder = program();
        settings.programFile = program() / "Lumetta";
        settings.sizeFolder = size;
        settings.profileBase = work.path() / ("profiles-" + size);
        fs::create_directories(settings.profileBase);
        settings.packageMessages = &packageMessages;
        settings.blockedKeyboard = std::move(blocked);
        auto window = std::make_unique<CConfigDlg>(linkedHidlinkApi(), settings);
        window->create(nullptr);
        window->show();
        return window;
    }

    void save(const gfx::Surface& shot, const std::string& size, const std::string& name) {
        ASSERT_FALSE(shot.empty()) << name;
        const fs::path folder = kShots / size;
        fs::create_directories(folder);
        EXPECT_TRUE(shot.savePng(folder / (name + ".png"))) << name;
        ++saved;
    }
    // What the screen shows over the main window (bands, overlay and questions included).
    void saveScreen(CConfigDlg& window, const std::string& size, const std::string& name) {
        save(h.screen().crop(window.screenRect()), size, name);
    }

    // Runs `step` inside the modal loop of `window` once it is shown and has been painted.
    void whenShown(ui::Window& window, std::function<void()> step) {
        h.display().whenIdle([this, &window, step] {
            if (!window.handle() || !window.isVisible()) {
                whenShown(window, step);
                return;
            }
            // One more idle moment: the window's first frame is on the screen.
            h.display().whenIdle(step);
        });
    }

    static bool idle(CConfigDlg& window) {
        return window.tabButtons[0].isEnabled() && !window.session().busy() &&
               !window.session().passRunning();
    }

    test::UiHarness h{{2600, 1700}};
    TempFolder work{"lumetta-shots"};
    RecordingMessageSink packageMessages;
    int saved = 0;
};

TEST_F(ConfiguratorScreenshots, WithoutAKeyboard) {
    TempFolder empty{"lumetta-shots-nokeyboard"};
    fs::create_directories(empty.path() / "sys/class/hidraw");
    fs::create_directories(empty.path() / "dev");
    ::setenv("HIDLINK_SYSFS_ROOT", (empty.path() / "sys").c_str(), 1);
    ::setenv("HIDLINK_DEV_ROOT", (empty.path() / "dev").c_str(), 1);
    for (const char* size : kSizes) {
        SCOPED_TRACE(size);
        const std::string folder = std::string(size).substr(0, std::string(size).size() - 1);
        for (const bool permission : {false, true}) {
            std::function<std::string()> blocked = [permission] {
                return permission ? permissionMessage("/dev/hidraw3") : std::string();
            };
            auto window = makeWindow(size, blocked);
            ASSERT_TRUE(waitFor(h, [&] { return window->messageWindow() != nullptr; }));
            h.pump();
            saveScreen(*window, folder, permission ? "no-keyboard-permission" : "no-keyboard");
        }
    }
    EXPECT_EQ(saved, 6);
}

TEST_F(ConfiguratorScreenshots, WithTheSimulatedKeyboard) {
    for (const char* size : kSizes) {
        SCOPED_TRACE(size);
        const std::string folder = std::string(size).substr(0, std::string(size).size() - 1);
        KbsimProcess keyboard;
        ASSERT_TRUE(keyboard.running());
        keyboard.exportRoots();
        auto window = makeWindow(size);

        // The arrival offers the newer firmware: the window, then its update question, which is
        // declined; OK is disabled while an update is offered, so the window is ended with 1.
        int firmwareShots = 0;
        window->runFirmwareWindow = [&](CInfoDlg& info) {
            info.confirmUpdate = [&](CInfoDlg& dialog) {
                CWarnDlg question;
                question.setSections(u"WarnDlg");
                question.setMessageKey(u"FW_UPDATES");
                whenShown(question, [&] {
                    save(h.snapshot(question), folder, "firmware-update-question");
                    ++firmwareShots;
                    h.click(question.cancelButton, {question.cancelButton.size().width / 2,
                                                    question.cancelButton.size().height / 2});
                });
                question.runModal(&dialog);
                h.display().whenIdle([&] { info.endDialog(CInfoDlg::END_NOTHING_TO_DO); });
                return false;
            };
            whenShown(info, [&] {
                save(h.snapshot(info), folder, "firmware-window");
                h.click(info.updateButton,
                        {info.updateButton.size().width / 2, info.updateButton.size().height / 2});
            });
            return info.runModal(window.get());
        };
        ASSERT_TRUE(waitFor(h, [&] { return idle(*window); }));
        EXPECT_EQ(firmwareShots, 1);
        h.pump();
        saveScreen(*window, folder, "led-page");
        window->showPage(CConfigDlg::PAGE_PROFILE);
        h.pump();
        saveScreen(*window, folder, "profile-page");
        window->showPage(CConfigDlg::PAGE_ABOUT);
        h.pump();
        saveScreen(*window, folder, "about-page");
        window->showPage(CConfigDlg::PAGE_PROFILE);
        h.pump();

        // The questions and the message as the profile page and the close button ask them.
        const auto answerWith = [&](const std::string& name) {
            return [&, name](CWarnDlg& question, auto run) {
                whenShown(question, [&, name] {
                    saveScreen(*window, folder, name);
                    CBitmapBtn& answer = question.cancelButton.size().width > 0
                                             ? question.cancelButton
                                             : question.okButton;
                    h.click(answer, {answer.size().width / 2, answer.size().height / 2});
                });
                return run(question);
            };
        };
        const auto realQuestion = window->runQuestion;
        const auto realMessage = window->runMessage;
        window->runQuestion = [&, realQuestion](CWarnDlg& q) {
            return answerWith(q.messageKey() == u"NO_SAVE"
                                  ? "no-save-question"
                                  : "set-default-question")(q, realQuestion);
        };
        window->runMessage = [&, realMessage](CWarnDlg& q) {
            return answerWith("name-error-message")(q, realMessage);
        };
        window->profilePage.ask(u"WarnDlg2", u"SET_DEFAULT", true);
        window->profilePage.ask(u"WarnDlg_OK", u"NAME_ERROR_WARN", false);
        window->store().profiles[0].name[0] ^= 0x41;
        window->post(ui::msg::Command, 0,
                     static_cast<ui::LParam>(window->closeButton.handle().value()));
        h.advance(std::chrono::milliseconds(50));
        ASSERT_TRUE(window->exists());

        // The progress band after the first profile of a save, seen by a message dispatched there.
        window->showPage(CConfigDlg::PAGE_LED);
        test::Recorder witness{"witness"};
        witness.createTop(gfx::Rect::fromSize(0, 0, 10, 10));
        witness.onMessage = [&](ui::MessageId id, ui::WParam, ui::LParam) {
            if (id == core::msg::FirstUser + 7) {
                saveScreen(*window, folder, "progress-band");
            }
        };
        window->post(WM_SAVE_TO_DEVICE, 0, 0);
        witness.post(core::msg::FirstUser + 7);
        ASSERT_TRUE(
            waitFor(h, [&] { return idle(*window) && !window->progressWindow.isVisible(); }));

        // The loading band as a reset shows it before its read starts.
        window->post(WM_PROFILE_RESET, window->profilePage.handle().value(), 2);
        ASSERT_TRUE(waitFor(h, [&] { return window->loadingWindow.isVisible(); }));
        h.pump();
        saveScreen(*window, folder, "loading-band");
        ASSERT_TRUE(
            waitFor(h, [&] { return idle(*window) && !window->loadingWindow.isVisible(); }));
        window->post(ui::msg::Close);
        ASSERT_TRUE(waitFor(h, [&] { return !window->exists(); }));
    }
    EXPECT_EQ(saved, 3 * 10);
}

} // namespace
} // namespace lumetta
