// The staged configurator on an X server of the test's own with the desktop display, against
// the simulated keyboard program: xdotool clicks like a user, the simulator's state and the
// profile files are the witnesses.
#include "e2e/display/ChildProcess.h"
#include "e2e/display/XvfbServer.h"
#include "support/KbsimProcess.h"
#include "support/PollUntil.h"

#include "ProgramFolder.h"
#include "lighting/model/ProfileRecord.h"
#include "profiles/ProfileFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

namespace lumetta::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::KbsimProcess;
using testing::TempFolder;

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// Visible top-level windows of the given size.
std::vector<Geometry> windowsOfSize(const XvfbServer& server, int width, int height) {
    std::string ids;
    server.xdotool({"search", "--onlyvisible", "--name", ".*"}, &ids);
    std::vector<Geometry> found;
    std::istringstream lines(ids);
    for (std::string id; std::getline(lines, id);) {
        std::string shell;
        if (id.empty() || server.xdotool({"getwindowgeometry", "--shell", id}, &shell) != 0) {
            continue;
        }
        std::map<std::string, int> v;
        std::istringstream fields(shell);
        for (std::string field; std::getline(fields, field);) {
            if (const auto eq = field.find('='); eq != std::string::npos) {
                v[field.substr(0, eq)] = std::atoi(field.c_str() + eq + 1);
            }
        }
        if (v["WIDTH"] == width && v["HEIGHT"] == height) {
            found.push_back({v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]});
        }
    }
    return found;
}

std::optional<Geometry> waitForWindow(const XvfbServer& server, int width, int height,
                                      std::chrono::seconds limit) {
    std::optional<Geometry> found;
    testing::pollUntil(
        [&] {
            const auto all = windowsOfSize(server, width, height);
            if (!all.empty()) {
                found = all.front();
            }
            return found.has_value();
        },
        limit, 100ms);
    return found;
}

void clickAt(const XvfbServer& server, int x, int y) {
    ASSERT_EQ(server.xdotool({"mousemove", std::to_string(x), std::to_string(y)}), 0);
    const std::string expected = "x:" + std::to_string(x) + " y:" + std::to_string(y) + " ";
    ASSERT_TRUE(testing::pollUntil([&] {
        std::string where;
        return server.xdotool({"getmouselocation"}, &where) == 0 && where.starts_with(expected);
    }));
    ASSERT_EQ(server.xdotool({"click", "1"}), 0);
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Places in the main window (1200 x 700) and its question (440 x 240).
constexpr int MAIN_W = 1200, MAIN_H = 700, BAND_H = 96, QUESTION_W = 440, QUESTION_H = 240;

class ConfiguratorOnXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running()) << server.error();
        ASSERT_TRUE(keyboard.running());
        makeConfiguratorFolder(LUMETTA_STAGE_DIR, program());
        fs::create_directories(profiles());
        fs::create_directories(runtime());
    }

    fs::path program() const { return work.path() / "program"; }
    fs::path config() const { return work.path() / "config"; }
    fs::path profiles() const { return config() / "Wrenfield" / "Lumetta"; }
    fs::path runtime() const { return work.path() / "run"; }

    void start() {
        std::vector<std::string> env = server.environment();
        env.push_back("HIDLINK_SYSFS_ROOT=" + keyboard.sysfs().string());
        env.push_back("HIDLINK_DEV_ROOT=" + keyboard.dev().string());
        env.push_back("XDG_RUNTIME_DIR=" + runtime().string());
        env.push_back("XDG_CONFIG_HOME=" + config().string());
        env.push_back("HOME=" + runtime().string());
        env.push_back("LUMETTA_DISPLAY=sdl");
        std::string error;
        lumetta = ChildProcess::start({(program() / "Lumetta").string()}, env, error);
        ASSERT_TRUE(lumetta) << error;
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

    // Presses the close button and answers the question (OK or Cancel).
    void closeAndAnswer(bool confirm) {
        clickInMain(1170, 32);
        const auto question = waitForWindow(server, QUESTION_W, QUESTION_H, 10s);
        ASSERT_TRUE(question) << "no question";
        // Let the overlay and the question paint before the click.
        std::this_thread::sleep_for(200ms);
        clickAt(server, question->x + (confirm ? 154 : 286), question->y + 200);
    }

    XvfbServer server{{1366, 768}};
    KbsimProcess keyboard{"us"};
    TempFolder work{"lumetta-configurator-xvfb"};
    std::unique_ptr<ChildProcess> lumetta;
    std::optional<Geometry> main;
};

TEST_F(ConfiguratorOnXvfb, ReadRenameAskBeforeDiscardingAndPutTheKeyboardBack) {
    start();
    waitUntilRead();

    // The profile page: rename the current profile (0) in place.
    clickInMain(588, 32);
    clickInMain(992, 292);
    std::this_thread::sleep_for(200ms);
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
    ASSERT_TRUE(testing::pollUntil([&] { return windowsOfSize(server, MAIN_W, BAND_H).empty(); },
                                   20s, 100ms));
    clickInMain(1170, 32);
    const auto code = lumetta->wait(20s);
    ASSERT_TRUE(code) << "the configurator did not close";
    EXPECT_EQ(*code, 0);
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
    clickInMain(1170, 32);
    const auto code = lumetta->wait(20s);
    ASSERT_TRUE(code) << "the configurator did not close";
    EXPECT_EQ(*code, 0);
    for (const auto& [file, bytes] : before) {
        EXPECT_EQ(readBytes(file), bytes) << file;
    }
}

} // namespace
} // namespace lumetta::test
