// The staged Reflasher's window on an X server of the test's own with the desktop display:
// xdotool clicks the update button like a user, the keyboard is flashed while the bar moves, the
// success window appears, and its OK button starts the caller with "true".

#include "e2e/display/ChildProcess.h"
#include "e2e/display/ScreenWindows.h"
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
    // Each window says what it is, is known to scripts by the package's title, and carries the
    // program's class and icon.
    const std::vector<std::string> iconSizes{"48x48", "32x32", "16x16"};
    const auto identityOf = [&](const std::string& title) {
        const auto windows = visibleWindows(server, title);
        EXPECT_EQ(windows.size(), 1u) << "windows titled " << title;
        return windows.empty() ? WindowIdentity{} : windowIdentity(server, windows.front().first);
    };
    WindowIdentity identity = identityOf("^Firmware update$");
    EXPECT_EQ(identity.role, "Lumetta Reflasher");
    EXPECT_EQ(identity.name, "reflasher");
    EXPECT_EQ(identity.className, "com.wrenfield.Lumetta");
    EXPECT_EQ(identity.iconSizes, iconSizes);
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
    identity = identityOf("^Firmware update .+ Result$");
    EXPECT_EQ(identity.className, "com.wrenfield.Lumetta");
    EXPECT_EQ(identity.iconSizes, iconSizes);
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
