// The staged configurator on an X server of the test's own with the desktop display, against
// the simulated keyboard program: xdotool clicks like a user, the simulator's state and the
// profile files are the witnesses.
#include "e2e/display/ChildProcess.h"
#include "e2e/display/ScreenWindows.h"
#include "e2e/display/XvfbServer.h"
#include "support/KbsimProcess.h"
#include "support/PollUntil.h"

#include "ProgramFolder.h"
#include "lighting/model/ProfileRecord.h"
#include "profiles/ProfileFiles.h"
#include "shell/startup/CompanionStandIn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace lumetta::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::KbsimProcess;
using testing::TempFolder;

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The processes running the program file `program`: the ones the programs under test started
// themselves (the updater, the configurator it starts again), which are no children of the test.
// Each test has a program folder of its own, so no other test's processes are among them.
std::set<pid_t> processesOf(const fs::path& program) {
    std::set<pid_t> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::error_code gone;
        if (fs::read_symlink(entry.path() / "exe", gone) == program) {
            found.insert(static_cast<pid_t>(std::stoi(name)));
        }
    }
    return found;
}

// The arguments a process was started with, its program first; empty once it has gone.
std::vector<std::string> commandLineOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(in, argument, '\0');) {
        arguments.push_back(argument);
    }
    return arguments;
}

// The command line of the one process running `program`, once there is one.
std::vector<std::string> waitForCommandLine(const fs::path& program) {
    std::vector<std::string> arguments;
    testing::pollUntil(
        [&] {
            const std::set<pid_t> running = processesOf(program);
            arguments =
                running.size() == 1 ? commandLineOf(*running.begin()) : std::vector<std::string>{};
            return !arguments.empty();
        },
        30s, 50ms);
    return arguments;
}

// Presses a skinned button of a window like a user: once the window is on the screen the pointer
// goes onto the button, and when the button shows its hover look (so the window takes input and
// the button is enabled) it is clicked. `button` is in the window's coordinates.
void pressButton(const XvfbServer& server, const Geometry& window, const Geometry& button,
                 const std::string& what) {
    ASSERT_TRUE(testing::pollUntil([&] { return painted(server, window); }, 10s, 50ms))
        << what << ": its window was never painted";
    // From the screen's far corner, which no window covers, so that the button starts in its
    // normal look.
    moveTo(server, server.screen().width - 1, server.screen().height - 1);
    if (::testing::Test::HasFatalFailure()) {
        return;
    }
    const Geometry area{window.x + button.x, window.y + button.y, button.width, button.height};
    const std::vector<unsigned> normal = pixelsIn(server.screenshot(), area);
    ASSERT_FALSE(normal.empty()) << "no screenshot";
    moveTo(server, area.x + area.width / 2, area.y + area.height / 2);
    if (::testing::Test::HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(testing::pollUntil(
        [&] {
            const std::vector<unsigned> now = pixelsIn(server.screenshot(), area);
            return !now.empty() && now != normal;
        },
        10s, 100ms))
        << what << " never showed its hover look: disabled, or the window takes no input";
    ASSERT_EQ(server.xdotool({"click", "1"}), 0);
}

// The first visible window whose title matches the pattern, as its X id and place.
std::optional<std::pair<std::string, Geometry>>
waitForTitle(const XvfbServer& server, const std::string& pattern, std::chrono::seconds limit) {
    std::optional<std::pair<std::string, Geometry>> found;
    testing::pollUntil(
        [&] {
            const auto windows = visibleWindows(server, pattern);
            if (!windows.empty()) {
                found = windows.front();
            }
            return found.has_value();
        },
        limit, 100ms);
    return found;
}

// Where the screenshots of a run go (looked at, and the good ones kept in the documentation).
fs::path screenshotPath(const std::string& name) {
    const fs::path folder = fs::path(LUMETTA_BINARY_DIR) / "test-output";
    fs::create_directories(folder);
    return folder / name;
}

// Places in the main window (1200 x 700) and its question (440 x 240).
constexpr int MAIN_W = 1200, MAIN_H = 700, BAND_H = 96, QUESTION_W = 440, QUESTION_H = 240;
// The firmware window (440 x 280); the updater's window (520 x 360) and its result window
// (400 x 240).
constexpr int INFO_W = 440, INFO_H = 280, UPDATER_W = 520, UPDATER_H = 360, RESULT_W = 400,
              RESULT_H = 240;
// Buttons in their windows.
constexpr Geometry INFO_OK{96, 220, 116, 40}, INFO_UPDATE{228, 220, 116, 40},
    QUESTION_OK{96, 180, 116, 40}, QUESTION_CANCEL{228, 180, 116, 40}, RESULT_OK{150, 184, 100, 36};

class ConfiguratorOnXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running()) << server.error();
        ASSERT_TRUE(keyboard.running());
        makeConfiguratorFolder(LUMETTA_STAGE_DIR, program());
        fs::create_directories(profiles());
        fs::create_directories(runtime());
        fs::create_directories(runtime() / "Desktop");
    }

    void TearDown() override {
        // The programs the programs under test started (the updater, the configurator it started
        // again) are no children of the test: ended by their ids, whatever the test's outcome.
        std::set<pid_t> left;
        for (const fs::path& file :
             {program() / "Lumetta", program() / "Reflasher" / "Reflasher"}) {
            for (const pid_t pid : processesOf(file)) {
                if (!lumetta || pid != lumetta->pid()) {
                    ::kill(pid, SIGKILL);
                    left.insert(pid);
                }
            }
        }
        EXPECT_TRUE(testing::pollUntil([&] {
            return std::ranges::none_of(left, [](pid_t pid) { return ::kill(pid, 0) == 0; });
        })) << "a program under test outlived its SIGKILL";
    }

    fs::path program() const { return work.path() / "program"; }
    fs::path config() const { return work.path() / "config"; }
    fs::path profiles() const { return config() / "Wrenfield" / "Lumetta"; }
    fs::path runtime() const { return work.path() / "run"; }
    fs::path desktop() const { return runtime() / "Desktop"; }

    // Starts the configurator from its program folder; its windows are not waited for.
    void launch() {
        std::vector<std::string> env = server.environment();
        env.push_back("HIDLINK_SYSFS_ROOT=" + attached->sysfs().string());
        env.push_back("HIDLINK_DEV_ROOT=" + attached->dev().string());
        env.push_back("XDG_RUNTIME_DIR=" + runtime().string());
        env.push_back("XDG_CONFIG_HOME=" + config().string());
        env.push_back("HOME=" + runtime().string());
        env.push_back("LUMETTA_DISPLAY=sdl");
        env.push_back("LUMETTA_FILE_DIALOG=builtin");
        std::string error;
        lumetta = ChildProcess::start({(program() / "Lumetta").string()}, env, error);
        ASSERT_TRUE(lumetta) << error;
    }

    void start() {
        launch();
        if (HasFatalFailure()) {
            return;
        }
        main = waitForWindow(server, MAIN_W, MAIN_H, 30s);
        ASSERT_TRUE(main) << "the main window did not appear";
    }

    // The loading band comes with the arrival and goes when all six profiles have been read.
    void waitUntilRead() {
        ASSERT_TRUE(testing::pollUntil(
            [&] { return !windowsOfSize(server, MAIN_W, BAND_H).empty(); }, 30s, 50ms))
            << "no loading band";
        ASSERT_TRUE(testing::pollUntil(
            [&] { return windowsOfSize(server, MAIN_W, BAND_H).empty(); }, 30s, 100ms))
            << "the loading band stayed";
    }

    void clickInMain(int x, int y) { clickAt(server, main->x + x, main->y + y); }

    // Waits for a window of the size; none when it did not come within `limit`.
    std::optional<Geometry> windowOfSize(int width, int height, std::chrono::seconds limit,
                                         const std::string& what) {
        const auto window = waitForWindow(server, width, height, limit);
        EXPECT_TRUE(window) << "no " << what << " (" << width << " x " << height << ")";
        return window;
    }

    // Presses the close button once the loading and progress bands have gone; with nothing
    // unsaved the configurator ends at once, with 0.
    void closeWithoutQuestion() {
        ASSERT_TRUE(testing::pollUntil(
            [&] { return windowsOfSize(server, MAIN_W, BAND_H).empty(); }, 20s, 100ms));
        clickInMain(1170, 32);
        const auto code = lumetta->wait(20s);
        ASSERT_TRUE(code) << "the configurator did not close";
        EXPECT_EQ(*code, 0);
    }

    // Presses the close button and answers the question (OK or Cancel).
    void closeAndAnswer(bool confirm) {
        clickInMain(1170, 32);
        const auto question = waitForWindow(server, QUESTION_W, QUESTION_H, 10s);
        ASSERT_TRUE(question) << "no question";
        pressButton(server, *question, confirm ? QUESTION_OK : QUESTION_CANCEL,
                    confirm ? "the question's OK" : "the question's Cancel");
    }

    XvfbServer server{{1366, 768}};
    KbsimProcess keyboard{"us"};
    // The keyboard the configurator is started with.
    KbsimProcess* attached = &keyboard;
    TempFolder work{"lumetta-configurator-xvfb"};
    std::unique_ptr<ChildProcess> lumetta;
    std::optional<Geometry> main;
};

TEST_F(ConfiguratorOnXvfb, ReadRenameAskBeforeDiscardingAndPutTheKeyboardBack) {
    start();
    waitUntilRead();

    // The profile page, the current profile's (0) button checked in crimson; rename it in
    // place: the editor takes the button's place with the name selected (blue).
    const auto firstButtonIsCrimson = [&] {
        const gfx::Surface shot = server.screenshot();
        const unsigned rgb = shot.empty() ? 0 : rgbAt(shot, {main->x + 170, main->y + 164});
        return ((rgb >> 16) & 0xFF) > 0x80 && ((rgb >> 8) & 0xFF) < 0x40 && (rgb & 0xFF) < 0x40;
    };
    const auto nameSelectedInTheEditor = [&] {
        const gfx::Surface shot = server.screenshot();
        for (int x = 180; x < 260 && !shot.empty(); ++x) {
            const unsigned rgb = rgbAt(shot, {main->x + x, main->y + 194});
            if ((rgb & 0xFF) > 0xA0 && ((rgb >> 16) & 0xFF) < 0x40) {
                return true;
            }
        }
        return false;
    };
    clickInMain(588, 32);
    ASSERT_TRUE(testing::pollUntil(firstButtonIsCrimson, 10s, 50ms)) << "no profile page";
    clickInMain(992, 292);
    ASSERT_TRUE(testing::pollUntil(nameSelectedInTheEditor, 10s, 50ms))
        << "no editor over the profile's button";
    ASSERT_EQ(server.xdotool({"type", "--delay", "20", "Desk"}), 0);
    ASSERT_EQ(server.xdotool({"key", "Return"}), 0);
    EXPECT_TRUE(testing::pollUntil([&] { return keyboard.values("profile 0")["name"] == "Desk"; },
                                   10s, 100ms))
        << "the keyboard never got the name";
    ProfileRecord onDisk{};
    readProfileFile(profileFilePath(profiles(), 0), onDisk);
    EXPECT_EQ(std::u16string(onDisk.name), u"Desk");

    // Choosing another profile is an unsaved change: closing asks; Cancel keeps the window.
    clickInMain(460, 64 + 264 + 34);
    closeAndAnswer(false);
    EXPECT_FALSE(lumetta->wait(1500ms)) << "Cancel closed the configurator";
    ASSERT_TRUE(testing::pollUntil(
        [&] { return windowsOfSize(server, QUESTION_W, QUESTION_H).empty(); }, 10s, 100ms));
    closeAndAnswer(true);
    const auto code = lumetta->wait(20s);
    ASSERT_TRUE(code) << "OK did not close the configurator";
    EXPECT_EQ(*code, 0);
    const auto state = keyboard.values("state");
    EXPECT_EQ(state.at("led-mode"), "0");
    EXPECT_EQ(state.at("current-profile"), "0") << "the profile the keyboard ran";
}

TEST_F(ConfiguratorOnXvfb, AColourChangedOnTheLedPageIsSavedToTheKeyboardAndTheFiles) {
    start();
    waitUntilRead();
    const auto before = keyboard.values("profile 0");
    // The static effect of the list, a colour from the selector field, then save.
    clickInMain(158, 310);
    clickInMain(1000, 420);
    clickInMain(138, 666);
    ASSERT_TRUE(testing::pollUntil(
        [&] {
            const auto committed = keyboard.values("profile 0 committed");
            return committed.count("selected-effect") && committed.at("selected-effect") == "0";
        },
        20s, 100ms))
        << "the static effect never reached the keyboard";
    const auto after = keyboard.values("profile 0 committed");
    ASSERT_TRUE(after.count("entry-1-0"));
    EXPECT_NE(before.count("entry-1-0") ? before.at("entry-1-0") : "", after.at("entry-1-0"))
        << "the colour did not change";
    ProfileRecord onDisk{};
    readProfileFile(profileFilePath(profiles(), 0), onDisk);
    EXPECT_EQ(onDisk.activeEffect, EffectCode::STATIC);
    // Saved: closing asks nothing.
    closeWithoutQuestion();
}

TEST_F(ConfiguratorOnXvfb, DamagedProfileFilesAndSettingsLoadAsDefaultsAndAreNotOverwritten) {
    // Junk, a file cut in the middle of a value, and settings that are not text at all.
    std::string junk(3000, '\0');
    for (std::size_t i = 0; i < junk.size(); ++i) {
        junk[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    }
    std::ofstream(profileFilePath(profiles(), 0), std::ios::binary) << junk;
    std::ofstream(profileFilePath(profiles(), 1), std::ios::binary)
        << "[NAME]\r\nPROFILE_NAME=Half\r\n[EFFECT]\r\nBASE_LAYER=0A0B0C";
    std::ofstream(configFilePath(profiles()), std::ios::binary) << junk.substr(0, 500);
    std::map<fs::path, std::string> before;
    for (const fs::path& file : {profileFilePath(profiles(), 0), profileFilePath(profiles(), 1),
                                 configFilePath(profiles())}) {
        before[file] = readBytes(file);
    }
    start();
    waitUntilRead();
    // Nothing was changed: closing asks nothing and the files are as they were.
    closeWithoutQuestion();
    for (const auto& [file, bytes] : before) {
        EXPECT_EQ(readBytes(file), bytes) << file;
    }
}

// The class the desktop entry tells the desktop to expect of the program's windows.
std::string startupWindowClass() {
    std::ifstream entry(LUMETTA_DESKTOP_ENTRY);
    for (std::string line; std::getline(entry, line);) {
        if (line.starts_with("StartupWMClass=")) {
            return line.substr(15);
        }
    }
    return {};
}

// Waits until the window has the keyboard focus (keys typed before go elsewhere).
bool waitForFocus(const XvfbServer& server, const std::string& id) {
    return testing::pollUntil(
        [&] {
            std::string focused;
            return server.xdotool({"getwindowfocus"}, &focused) == 0 &&
                   focused.substr(0, focused.find('\n')) == id;
        },
        10s, 50ms);
}

TEST_F(ConfiguratorOnXvfb, WindowsReadAsWhatTheyAreAndAQuestionAnswersEscapeAndEnter) {
    start();
    waitUntilRead();
    const std::string windowClass = startupWindowClass();
    EXPECT_FALSE(windowClass.empty()) << "the desktop entry names no window class";
    const std::vector<std::string> iconSizes{"48x48", "32x32", "16x16"};

    const auto shown = waitForTitle(server, "^Lumetta$", 10s);
    ASSERT_TRUE(shown) << "no window titled Lumetta";
    WindowIdentity identity = windowIdentity(server, shown->first);
    EXPECT_EQ(identity.role, "Wrenfield_Lumetta_configure");
    EXPECT_EQ(identity.name, "lumetta");
    EXPECT_EQ(identity.className, windowClass);
    EXPECT_EQ(identity.iconSizes, iconSizes);

    // Another profile is an unsaved change: the close button asks.
    clickInMain(588, 32);
    clickInMain(460, 64 + 264 + 34);
    for (const bool confirm : {false, true}) {
        clickInMain(1170, 32);
        const auto question = waitForTitle(server, "^Lumetta .+ Question$", 10s);
        ASSERT_TRUE(question) << "no window titled as a question";
        identity = windowIdentity(server, question->first);
        EXPECT_EQ(identity.role, "Lumetta WARN_DLG");
        EXPECT_EQ(identity.className, windowClass);
        EXPECT_EQ(identity.iconSizes, iconSizes);
        ASSERT_TRUE(
            testing::pollUntil([&] { return painted(server, question->second); }, 10s, 50ms));
        ASSERT_TRUE(waitForFocus(server, question->first)) << "the question has no focus";
        ASSERT_EQ(server.xdotool({"key", confirm ? "Return" : "Escape"}), 0);
        if (!confirm) {
            EXPECT_TRUE(testing::pollUntil(
                [&] { return windowsOfSize(server, QUESTION_W, QUESTION_H).empty(); }, 10s, 100ms))
                << "Escape did not answer the question";
            EXPECT_FALSE(lumetta->wait(1500ms)) << "Escape closed the configurator";
        }
    }
    const auto code = lumetta->wait(20s);
    ASSERT_TRUE(code) << "Enter did not confirm the question";
    EXPECT_EQ(*code, 0);
}

// Types a file name into the built-in file dialog titled `title` and confirms it with Enter.
void answerFileDialog(const XvfbServer& server, const std::string& title, const std::string& name,
                      const fs::path& screenshot = {}) {
    const auto dialog = waitForTitle(server, "^" + title + "$", 10s);
    ASSERT_TRUE(dialog) << "no \"" << title << "\" dialog";
    const auto& [id, place] = *dialog;
    ASSERT_TRUE(testing::pollUntil([&] { return painted(server, place); }, 10s, 50ms))
        << "the dialog was never painted";
    // The program gives the shown dialog the keyboard focus; keys typed before go elsewhere.
    ASSERT_TRUE(testing::pollUntil(
        [&] {
            std::string focused;
            return server.xdotool({"getwindowfocus"}, &focused) == 0 &&
                   focused.substr(0, focused.find('\n')) == id;
        },
        10s, 50ms))
        << "the dialog never got the keyboard focus";
    if (!screenshot.empty()) {
        server.saveScreenshot(screenshot);
    }
    ASSERT_EQ(server.xdotool({"type", "--delay", "20", name}), 0);
    ASSERT_EQ(server.xdotool({"key", "Return"}), 0);
}

TEST_F(ConfiguratorOnXvfb, AProfileExportedThroughTheBuiltInDialogImportsIntoAnotherProfile) {
    start();
    waitUntilRead();
    const auto original = keyboard.values("profile 0");
    ASSERT_TRUE(original.count("effect-list"));

    // The profile page, export of the current profile (0): the dialog offers the desktop folder
    // and the profile's caption, the caption selected, so typing replaces it.
    clickInMain(588, 32);
    clickInMain(992, 140);
    answerFileDialog(server, "Save As", "Desk", screenshotPath("e2e-export-dialog.png"));
    const fs::path exported = desktop() / "Desk.Prf";
    ProfileRecord written{};
    ASSERT_TRUE(testing::pollUntil(
        [&] {
            written = {};
            if (!fs::exists(exported)) {
                return false;
            }
            readProfileFile(exported, written);
            return std::u16string(written.name) == u"Desk";
        },
        10s, 100ms))
        << "no file carrying the name it was saved under at " << exported;
    EXPECT_EQ(written.activeEffect, EffectCode::COLOR_WAVE)
        << "the keyboard's profile 0 runs the wave";

    // The third profile, then import of the file into it: the slot file holds what was
    // exported, and the profile goes to the keyboard, where it now matches profile 0.
    clickInMain(460, 64 + 264 + 34);
    clickInMain(992, 216);
    answerFileDialog(server, "Open", "Desk");
    std::map<std::string, std::string> imported;
    ASSERT_TRUE(testing::pollUntil(
        [&] {
            imported = keyboard.values("profile 2 committed");
            return imported["name"] == "Desk";
        },
        20s, 100ms))
        << "the imported profile never reached the keyboard";
    for (const auto& [key, value] : original) {
        if (key == "effect-list" || key == "selected-effect" || key.starts_with("entry-") ||
            key.starts_with("key-colors-")) {
            EXPECT_EQ(imported[key], value) << key << " of profile 2 after the import";
        }
    }
    ProfileRecord slot{};
    readProfileFile(profileFilePath(profiles(), 2), slot);
    EXPECT_TRUE(slot == written) << "the slot file differs from the imported file";

    // Export and import leave nothing unsaved: closing asks nothing.
    closeWithoutQuestion();
}

TEST_F(ConfiguratorOnXvfb, AnOlderKeyboardIsUpdatedAndTheUpdaterStartsTheConfiguratorAgain) {
    // The staged updater, whose package (1.2 build 6) is newer than the keyboard's firmware.
    fs::copy_file(fs::path(LUMETTA_STAGE_DIR) / "Reflasher" / "Reflasher",
                  program() / "Reflasher" / "Reflasher", fs::copy_options::overwrite_existing);
    const auto before = keyboard.values("state");
    ASSERT_EQ(before.at("version"), "1.2.5");
    testing::CompanionStandIn companion(runtime());
    launch();
    ASSERT_FALSE(HasFatalFailure());

    // The arrival finds the update due: the firmware window (not the main window, which it
    // hides) offers it; the question confirms it, and the configurator ends for the updater.
    auto info = windowOfSize(INFO_W, INFO_H, 60s, "firmware window");
    ASSERT_TRUE(info);
    ASSERT_TRUE(testing::pollUntil([&] { return painted(server, *info); }, 10s, 50ms));
    server.saveScreenshot(screenshotPath("e2e-firmware-offer.png"));
    pressButton(server, *info, INFO_UPDATE, "the firmware window's update button");
    ASSERT_FALSE(HasFatalFailure());
    const auto question = windowOfSize(QUESTION_W, QUESTION_H, 10s, "update question");
    ASSERT_TRUE(question);
    pressButton(server, *question, QUESTION_OK, "the update question's OK");
    ASSERT_FALSE(HasFatalFailure());
    const auto code = lumetta->wait(20s);
    ASSERT_TRUE(code) << "the configurator did not close for the updater";
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(companion.waitFor(2),
              (std::vector<os::EndpointMessage>{testing::CompanionStandIn::running(true),
                                                testing::CompanionStandIn::running(false)}));

    // The updater, started with "true" and the way back to the configurator, flashes at once;
    // its bar fills, then the result window.
    const fs::path updaterFile = program() / "Reflasher" / "Reflasher";
    EXPECT_EQ(waitForCommandLine(updaterFile),
              (std::vector<std::string>{updaterFile.string(), "true", "../Lumetta"}));
    const auto updater = windowOfSize(UPDATER_W, UPDATER_H, 30s, "updater window");
    ASSERT_TRUE(updater) << "the updater did not start";
    std::optional<Geometry> result;
    bool barSeen = false;
    testing::pollUntil(
        [&] {
            const gfx::Surface shot = server.screenshot();
            const unsigned rgb =
                shot.empty() ? 0 : rgbAt(shot, {updater->x + 40, updater->y + 264});
            if (!barSeen && ((rgb >> 16) & 0xFF) > 0x90 && ((rgb >> 8) & 0xFF) < 0x60) {
                barSeen = server.saveScreenshot(screenshotPath("e2e-updater-flashing.png"));
            }
            result = waitForWindow(server, RESULT_W, RESULT_H, 0s);
            return result.has_value();
        },
        60s, 100ms);
    ASSERT_TRUE(result) << "the updater never showed its result";
    ASSERT_TRUE(keyboard.waitForMode("firmware"));
    const auto flashed = keyboard.values("state");
    EXPECT_EQ(flashed.at("version"), "1.2.6");
    EXPECT_EQ(flashed.at("version-text"), "V1.2 build 6");
    EXPECT_NE(flashed.at("firmware-checksum"), before.at("firmware-checksum"));

    // Its OK starts the configurator again with "true", which runs the check on the arrival:
    // the firmware window again, now with nothing to offer, so its OK is enabled and goes on
    // to reading the keyboard.
    pressButton(server, *result, RESULT_OK, "the result window's OK");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(companion.waitFor(3, 30s).size(), 3u) << "the configurator did not start again";
    const std::vector<std::string> again = waitForCommandLine(program() / "Lumetta");
    ASSERT_EQ(again.size(), 2u);
    EXPECT_TRUE(fs::equivalent(again[0], program() / "Lumetta")) << again[0];
    EXPECT_EQ(again[1], "true");
    EXPECT_TRUE(testing::pollUntil([&] { return processesOf(updaterFile).empty(); }, 10s, 100ms))
        << "the updater did not end";
    info = windowOfSize(INFO_W, INFO_H, 60s, "firmware window after the update");
    ASSERT_TRUE(info);
    pressButton(server, *info, INFO_OK, "the firmware window's OK after the update");
    ASSERT_FALSE(HasFatalFailure());
    main = windowOfSize(MAIN_W, MAIN_H, 30s, "main window after the firmware window");
    ASSERT_TRUE(main);
    waitUntilRead();
    clickInMain(1170, 32);
    EXPECT_EQ(companion.waitFor(4, 20s),
              (std::vector<os::EndpointMessage>{testing::CompanionStandIn::running(true),
                                                testing::CompanionStandIn::running(false),
                                                testing::CompanionStandIn::running(true),
                                                testing::CompanionStandIn::running(false)}))
        << "each start and end told once, in order";
    EXPECT_TRUE(
        testing::pollUntil([&] { return processesOf(program() / "Lumetta").empty(); }, 20s, 100ms))
        << "the configurator started by the updater did not end";
    EXPECT_EQ(keyboard.values("state").at("led-mode"), "0") << "the keyboard was not put back";
}

// Started where no display can be opened, and not asked for the headless one, the configurator
// says so and ends before it opens the keyboard or takes the single-instance lock.
TEST_F(ConfiguratorOnXvfb, WithoutADisplayItSaysSoAndLeavesTheKeyboardAlone) {
    const std::string requests = keyboard.values("state")["requests"];
    const ProgramResult run =
        runProgram({"/bin/sh", "-c", "exec \"$0\" 2>&1", (program() / "Lumetta").string()},
                   {"LUMETTA_DISPLAY=", "DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11",
                    "XDG_RUNTIME_DIR=" + runtime().string(), "XDG_CONFIG_HOME=" + config().string(),
                    "HIDLINK_SYSFS_ROOT=" + keyboard.sysfs().string(),
                    "HIDLINK_DEV_ROOT=" + keyboard.dev().string()},
                   20s);
    ASSERT_FALSE(run.timedOut) << "it ran without a window";
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output.rfind("Lumetta: cannot show its window: ", 0), 0u) << run.output;
    EXPECT_EQ(keyboard.values("state")["requests"], requests) << "the keyboard was spoken to";
    EXPECT_EQ(keyboard.values("state").at("led-mode"), "0");
    // No lock left behind: the next start on a display runs.
    start();
}

// A logout, a service stop or Ctrl-C in the terminal ends the configurator in order: the
// keyboard is put back on its profile and into its normal mode.
TEST_F(ConfiguratorOnXvfb, ATerminationSignalPutsTheKeyboardBack) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        start();
        waitUntilRead();
        ASSERT_NE(keyboard.values("state").at("led-mode"), "0");
        ASSERT_EQ(::kill(lumetta->pid(), signal), 0);
        const auto code = lumetta->wait(20s);
        ASSERT_TRUE(code) << "it did not end";
        EXPECT_EQ(*code, 0);
        const auto state = keyboard.values("state");
        EXPECT_EQ(state.at("led-mode"), "0");
        EXPECT_EQ(state.at("current-profile"), "0");
        lumetta.reset();
    }
}

// The whole way of a loose cable, on a European keyboard, with a window manager: a colour is
// changed, the cable comes out, the changes are kept, the keyboard comes back and they are
// written to it; another change, Alt+F4 asks, and the program ends with the keyboard put back.
TEST_F(ConfiguratorOnXvfb, ALooseCableKeepsTheChangesUntilTheKeyboardReturns) {
    keyboard.stop();
    KbsimProcess european{"eu"};
    ASSERT_TRUE(european.running());
    attached = &european;
    std::string error;
    const auto windowManager =
        ChildProcess::start({"openbox", "--sm-disable"}, server.environment(), error);
    ASSERT_TRUE(windowManager) << error;
    start();
    ASSERT_FALSE(HasFatalFailure());
    waitUntilRead();
    ASSERT_FALSE(HasFatalFailure());
    const auto before = european.values("profile 0 committed");

    // The static effect, a colour from the selector field: an unsaved change. Each click is
    // repeated until the keyboard shows its preview (a window manager may take the first click
    // to activate the window).
    const auto clickUntil = [&](int x, int y, const std::function<bool()>& shown) {
        return testing::pollUntil(
            [&] {
                clickInMain(x, y);
                return testing::pollUntil(shown, 2s, 100ms);
            },
            20s, 10ms);
    };
    ASSERT_TRUE(clickUntil(158, 310, [&] {
        return european.values("profile 0")["selected-effect"] == "0";
    })) << "the static effect was never previewed";
    const std::string staticEntry = european.values("profile 0")["entry-1-0"];
    ASSERT_TRUE(clickUntil(1000, 420, [&] {
        const std::string now = european.values("profile 0")["entry-1-0"];
        return !now.empty() && now != staticEntry;
    })) << "the colour was never previewed";

    // The cable comes out: the question, answered with Cancel, keeps the changes.
    european.control("unplug");
    auto question = windowOfSize(QUESTION_W, QUESTION_H, 20s, "question when unplugged");
    ASSERT_TRUE(question);
    ASSERT_TRUE(testing::pollUntil([&] { return painted(server, *question); }, 10s, 50ms));
    server.saveScreenshot(screenshotPath("e2e-unplugged-question.png"));
    pressButton(server, *question, QUESTION_CANCEL, "Cancel when unplugged");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(testing::pollUntil(
        [&] { return windowsOfSize(server, QUESTION_W, QUESTION_H).empty(); }, 10s, 100ms));
    EXPECT_FALSE(lumetta->wait(1s)) << "keeping the changes ended the configurator";
    // The page with its save button, the title bar saying the keyboard is gone.
    const Geometry saveButton{main->x + 12, main->y + 64 + 580, 252, 48};
    const Geometry titleText{main->x + 862, main->y + 10, 234, 44};
    // The text is in the accent colour: bright red on the dark title bar.
    const auto accentPixels = [&](const Geometry& area) {
        int n = 0;
        for (const unsigned rgb : pixelsIn(server.screenshot(), area)) {
            n += ((rgb >> 16) & 0xFF) > 0xC0 && ((rgb >> 8) & 0xFF) < 0x90;
        }
        return n;
    };
    ASSERT_TRUE(testing::pollUntil([&] { return accentPixels(titleText) > 20; }, 10s, 100ms))
        << "nothing says the keyboard is gone";
    EXPECT_GT(lightPixels(server.screenshot(), saveButton), 0) << "the save button is covered";
    server.saveScreenshot(screenshotPath("e2e-unplugged-changes-kept.png"));

    // The keyboard returns: asked first, "Write" sends the kept changes, committed.
    european.control("plug");
    question = windowOfSize(QUESTION_W, QUESTION_H, 20s, "question when the keyboard is back");
    ASSERT_TRUE(question);
    ASSERT_TRUE(testing::pollUntil([&] { return painted(server, *question); }, 10s, 50ms));
    server.saveScreenshot(screenshotPath("e2e-keyboard-back-question.png"));
    pressButton(server, *question, QUESTION_OK, "Write when the keyboard is back");
    ASSERT_FALSE(HasFatalFailure());
    std::map<std::string, std::string> committed;
    ASSERT_TRUE(testing::pollUntil(
        [&] {
            committed = european.values("profile 0 committed");
            return committed["selected-effect"] == "0";
        },
        20s, 100ms))
        << "the kept changes never reached the keyboard";
    EXPECT_NE(before.count("entry-1-0") ? before.at("entry-1-0") : "", committed["entry-1-0"])
        << "the colour did not change";
    ProfileRecord onDisk{};
    readProfileFile(profileFilePath(profiles(), 0), onDisk);
    EXPECT_EQ(onDisk.activeEffect, EffectCode::STATIC);

    // Another colour, then Alt+F4: the window manager's close asks as the close button does.
    ASSERT_TRUE(testing::pollUntil([&] { return windowsOfSize(server, MAIN_W, BAND_H).empty(); },
                                   20s, 100ms));
    clickInMain(1000, 470);
    std::string id;
    for (const auto& [windowId, place] : visibleWindows(server)) {
        if (place.width == MAIN_W && place.height == MAIN_H) {
            id = windowId;
        }
    }
    ASSERT_FALSE(id.empty()) << "no main window";
    ASSERT_EQ(server.xdotool({"windowactivate", "--sync", id}), 0);
    ASSERT_EQ(server.xdotool({"key", "alt+F4"}), 0);
    question = windowOfSize(QUESTION_W, QUESTION_H, 20s, "question on Alt+F4");
    ASSERT_TRUE(question);
    EXPECT_FALSE(lumetta->wait(0s)) << "Alt+F4 ended it without asking";
    pressButton(server, *question, QUESTION_OK, "OK on Alt+F4");
    ASSERT_FALSE(HasFatalFailure());
    const auto code = lumetta->wait(20s);
    ASSERT_TRUE(code) << "the configurator did not end";
    EXPECT_EQ(*code, 0);
    const auto state = european.values("state");
    EXPECT_EQ(state.at("led-mode"), "0");
    EXPECT_EQ(european.values("profile 0 committed")["entry-1-0"], committed["entry-1-0"])
        << "the unsaved second colour was committed";
}

} // namespace
} // namespace lumetta::test
