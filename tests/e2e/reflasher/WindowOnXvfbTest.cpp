// The staged Reflasher's window on an X server of the test's own with the desktop display:
// xdotool clicks the update button like a user, the keyboard is flashed while the bar moves, the
// success window appears, and its OK button starts the caller with "true".

#include "e2e/display/ChildProcess.h"
#include "e2e/display/XvfbServer.h"
#include "support/KbsimProcess.h"
#include "support/PollUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace lumetta::test {
namespace {

using testing::KbsimProcess;
using testing::TempFolder;
using namespace std::chrono_literals;

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// Every visible top-level window with its place on the screen.
std::vector<std::pair<std::string, Geometry>> visibleWindows(const XvfbServer& server) {
    std::string ids;
    server.xdotool({"search", "--onlyvisible", "--name", ".*"}, &ids);
    std::vector<std::pair<std::string, Geometry>> windows;
    std::istringstream lines(ids);
    for (std::string id; std::getline(lines, id);) {
        std::string shell;
        if (id.empty() || server.xdotool({"getwindowgeometry", "--shell", id}, &shell) != 0) {
            continue;
        }
        std::map<std::string, int> values;
        std::istringstream fields(shell);
        for (std::string field; std::getline(fields, field);) {
            const auto eq = field.find('=');
            if (eq != std::string::npos) {
                values[field.substr(0, eq)] = std::atoi(field.c_str() + eq + 1);
            }
        }
        windows.push_back({id, {values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]}});
    }
    return windows;
}

// Waits for a visible window of the given size.
std::optional<Geometry> waitForWindow(const XvfbServer& server, int width, int height,
                                      std::chrono::seconds limit) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    do {
        for (const auto& [id, g] : visibleWindows(server)) {
            if (g.width == width && g.height == height) {
                return g;
            }
        }
        std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < giveUp);
    return std::nullopt;
}

// Clicks once the server has the pointer there, so the press lands where it was aimed.
void clickAt(const XvfbServer& server, int x, int y) {
    ASSERT_EQ(server.xdotool({"mousemove", std::to_string(x), std::to_string(y)}), 0);
    const std::string expected = "x:" + std::to_string(x) + " y:" + std::to_string(y) + " ";
    ASSERT_TRUE(testing::pollUntil([&] {
        std::string where;
        return server.xdotool({"getmouselocation"}, &where) == 0 && where.starts_with(expected);
    })) << "the pointer never reached "
        << x << "," << y;
    ASSERT_EQ(server.xdotool({"click", "1"}), 0);
}

// Light pixels (the texts) inside a rectangle of the screen.
int lightPixels(const gfx::Surface& shot, const Geometry& area) {
    int light = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            const unsigned rgb = rgbAt(shot, {x, y});
            light += ((rgb >> 16) & 0xFF) > 0xC0 && ((rgb >> 8) & 0xFF) > 0xC0;
        }
    }
    return light;
}

// Whether a window's picture is on the screen: more than one colour inside its rectangle.
bool painted(const XvfbServer& server, const Geometry& window) {
    const gfx::Surface shot = server.screenshot();
    if (shot.empty()) {
        return false;
    }
    const unsigned first = rgbAt(shot, {window.x + 1, window.y + 1});
    for (int y = window.y; y < window.y + window.height; y += 7) {
        for (int x = window.x; x < window.x + window.width; x += 7) {
            if (rgbAt(shot, {x, y}) != first) {
                return true;
            }
        }
    }
    return false;
}

TEST(ReflasherOnXvfb, ClickingUpdateFlashesAndOkStartsTheCaller) {
    XvfbServer server;
    ASSERT_TRUE(server.running()) << server.error();
    KbsimProcess keyboard("us");
    ASSERT_TRUE(keyboard.running());

    // A program folder of its own: the updater beside a stand-in for the configurator that
    // records the arguments it was started with.
    TempFolder folder("lumetta-reflasher-xvfb");
    const auto appDir = folder.path() / "app";
    std::filesystem::create_directories(appDir / "Reflasher");
    std::filesystem::copy_file(REFLASHER_PROGRAM, appDir / "Reflasher" / "Reflasher");
    std::filesystem::permissions(appDir / "Reflasher" / "Reflasher",
                                 std::filesystem::perms::owner_all);
    const auto record = folder.path() / "caller-arguments";
    {
        std::ofstream script(appDir / "Lumetta");
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record.string() << "'\n";
    }
    std::filesystem::permissions(appDir / "Lumetta", std::filesystem::perms::owner_all);
    const auto runtime = folder.path() / "run";
    std::filesystem::create_directories(runtime);

    std::vector<std::string> env = server.environment();
    env.push_back("HIDLINK_SYSFS_ROOT=" + (keyboard.root() / "sys").string());
    env.push_back("HIDLINK_DEV_ROOT=" + (keyboard.root() / "dev").string());
    env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
    env.push_back("LUMETTA_DISPLAY=sdl");
    std::string error;
    auto updater = ChildProcess::start(
        {(appDir / "Reflasher" / "Reflasher").string(), "true", "../Lumetta"}, env, error);
    ASSERT_TRUE(updater) << error;

    // The confirmation window (520 x 360), its update button at (190,298) sized 140 x 40.
    const auto main = waitForWindow(server, 520, 360, 20s);
    ASSERT_TRUE(main) << "the updater's window did not appear";
    // The three texts are drawn in the value column once the keyboard's information has been
    // read after the settle time: light pixels where the background is dark.
    const Geometry values{main->x + 212, main->y + 123, 264, 102};
    EXPECT_TRUE(testing::pollUntil(
        [&] {
            const gfx::Surface shot = server.screenshot();
            return !shot.empty() && lightPixels(shot, values) > 100;
        },
        20s, 100ms))
        << "the layout and version texts are missing";

    clickAt(server, main->x + 260, main->y + 318);

    // While the flash runs the bar fills with the crimson accent from the left.
    bool barMoved = false;
    const auto flashGiveUp = std::chrono::steady_clock::now() + 30s;
    std::optional<Geometry> result;
    while (std::chrono::steady_clock::now() < flashGiveUp && !result) {
        const gfx::Surface shot = server.screenshot();
        if (!shot.empty()) {
            const unsigned rgb = rgbAt(shot, {main->x + 40, main->y + 264});
            barMoved = barMoved || (((rgb >> 16) & 0xFF) > 0x90 && ((rgb >> 8) & 0xFF) < 0x60);
        }
        result = waitForWindow(server, 400, 240, 0s);
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_TRUE(barMoved) << "the progress bar never filled";
    if (!result) {
        std::string seen;
        for (const auto& [id, g] : visibleWindows(server)) {
            seen += " " + id + ":" + std::to_string(g.width) + "x" + std::to_string(g.height);
        }
        server.saveScreenshot(std::filesystem::path(LUMETTA_BINARY_DIR) / "test-output" /
                              "reflasher-xvfb-no-result.png");
        FAIL() << "no result window; visible:" << seen;
    }
    server.saveScreenshot(std::filesystem::path(LUMETTA_BINARY_DIR) / "test-output" /
                          "reflasher-xvfb-success.png");
    ASSERT_TRUE(keyboard.waitForMode("firmware"));
    EXPECT_EQ(keyboard.values("state")["version"], "1.2.6");

    // OK of the success window (150,184) sized 100 x 36.
    ASSERT_TRUE(testing::pollUntil([&] { return painted(server, *result); }, 10s, 50ms));
    clickAt(server, result->x + 200, result->y + 202);
    const auto exitCode = updater->wait(20s);
    ASSERT_TRUE(exitCode) << "the updater did not end after OK";
    testing::pollUntil([&] { return std::filesystem::exists(record); }, 10s, 50ms);
    std::ifstream in(record);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "true") << "the caller was not started with \"true\"";
}

} // namespace
} // namespace lumetta::test
