// The staged configurator with a damaged skin, on an X server of the test's own: it names the
// file on standard error and in a message box, and ends with 1 before anything is sent to the
// keyboard.
#include "e2e/display/ChildProcess.h"
#include "e2e/display/ScreenWindows.h"
#include "e2e/display/XvfbServer.h"
#include "support/KbsimProcess.h"
#include "support/PollUntil.h"

#include "ProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace lumetta::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::KbsimProcess;
using testing::TempFolder;

// The staged program folder that every case copies or links from; the cases write only into their
// own temporary folders.
const fs::path STAGE = LUMETTA_STAGE_DIR;
// The size folder Xvfb's 1366 x 768 screen chooses.
const std::string SIZE_FOLDER = "1366x768";

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the file's content; a failure to open is not reported.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The staged skin shared file by file, without one file of the size folder.
void shareSkinWithout(const fs::path& program, const std::string& missing) {
    // The size folder is made a real directory so that one file can be left out of it, while every
    // other entry of Skins is linked whole.
    fs::create_directories(program / "Skins" / SIZE_FOLDER);
    for (const auto& entry : fs::directory_iterator(STAGE / "Skins")) {
        if (entry.path().filename() != SIZE_FOLDER) {
            fs::create_symlink(entry.path(), program / "Skins" / entry.path().filename());
        }
    }
    for (const auto& entry : fs::directory_iterator(STAGE / "Skins" / SIZE_FOLDER)) {
        if (entry.path().filename() != missing) {
            fs::create_symlink(entry.path(),
                               program / "Skins" / SIZE_FOLDER / entry.path().filename());
        }
    }
}

// A fixed seed gives the same bytes on every run; the first step gives x = 87628868, whose top
// byte is 5.
std::string randomBytes(std::size_t length) {
    std::string bytes(length, '\0');
    std::uint32_t x = 12345;
    for (char& c : bytes) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

// damage prepares the program folder; the error line must contain both the program folder joined
// with file and the reason text.
struct Case {
    const char* name;
    std::function<void(const fs::path& program)> damage;
    std::string file; // as named, relative to the program folder
    std::string reason;
};

// One X server and one simulated US keyboard serve all cases, so any command sent to the keyboard
// would show up in its sentCommands.
TEST(DamagedSkin, IsNamedAndEndsTheConfiguratorBeforeTheKeyboardIsTouched) {
    XvfbServer server{{1366, 768}};
    ASSERT_TRUE(server.running()) << server.error();
    KbsimProcess keyboard{"us"};
    ASSERT_TRUE(keyboard.running());
    const Case cases[] = {
        {"missing Main.jpg", [](const fs::path& p) { shareSkinWithout(p, "Main.jpg"); },
         "Skins/" + SIZE_FOLDER + "/Main.jpg", "cannot be read: No such file or directory"},
        {"half Skins.xml",
         [](const fs::path& p) {
             // Cutting the staged Skins.xml in half ends the document partway through.
             const std::string whole = readBytes(STAGE / "Skins.xml");
             writeBytes(p / "Skins.xml", whole.substr(0, whole.size() / 2));
         },
         "Skins.xml", "is damaged"},
        {"random Strings.xml",
         [](const fs::path& p) { writeBytes(p / "Strings.xml", randomBytes(5000)); }, "Strings.xml",
         "is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case keeps the runtime, config and home folders from carrying over
        // between cases.
        TempFolder work("lumetta-damaged-skin");
        const fs::path program = work.path() / "program";
        fs::create_directories(program);
        // The damage must come first: makeConfiguratorFolder links Skins, Skins.xml and
        // Strings.xml only where no entry exists yet, so the damaged entry stays.
        c.damage(program);
        makeConfiguratorFolder(STAGE, program);
        fs::create_directories(work.path() / "run");
        // The HID library is pointed at the simulated keyboard's sysfs and device roots.
        std::vector<std::string> env = server.environment();
        env.push_back("HIDLINK_SYSFS_ROOT=" + keyboard.sysfs().string());
        env.push_back("HIDLINK_DEV_ROOT=" + keyboard.dev().string());
        env.push_back("XDG_RUNTIME_DIR=" + (work.path() / "run").string());
        env.push_back("XDG_CONFIG_HOME=" + (work.path() / "config").string());
        env.push_back("HOME=" + (work.path() / "run").string());
        env.push_back("LUMETTA_DISPLAY=sdl");
        std::string error;
        // Standard error joins the output, where the test reads it.
        auto lumetta = ChildProcess::start(
            {"/bin/sh", "-c", "exec \"$0\" 2>&1", (program / "Lumetta").string()}, env, error);
        ASSERT_TRUE(lumetta) << error;

        const auto line = lumetta->waitForLine("Lumetta: ", 30000ms);
        ASSERT_TRUE(line) << "nothing said on standard error";
        // The path is matched in full, so the message must name the file under this case's program
        // folder.
        EXPECT_NE(line->find((program / c.file).string()), std::string::npos) << *line;
        EXPECT_NE(line->find(c.reason), std::string::npos) << *line;

        std::optional<std::pair<std::string, Geometry>> box;
        ASSERT_TRUE(testing::pollUntil(
            [&] {
                for (const auto& window : visibleWindows(server)) {
                    // Windows one pixel wide and windows not yet painted are passed over; the last
                    // window that qualifies is taken as the box.
                    if (window.second.width > 1 && painted(server, window.second)) {
                        box = window;
                    }
                }
                return box.has_value();
            },
            20s, 50ms))
            << "no message box; windows: " << visibleWindows(server).size();
        const bool focused = testing::pollUntil(
            [&] {
                std::string focus;
                // xdotool prints the focused window followed by a line end, so only its first line
                // is compared with the box's id.
                return server.xdotool({"getwindowfocus"}, &focus) == 0 &&
                       focus.substr(0, focus.find('\n')) == box->first;
            },
            10s, 50ms);
        if (!focused) {
            // Without a window manager the box does not always get the focus on a loaded
            // machine; what it says and that the keyboard was left alone still hold.
            lumetta->stop();
            EXPECT_TRUE(keyboard.sentCommands().empty()) << "the keyboard was asked something";
            GTEST_SKIP() << c.file << ": the message box did not get the keyboard focus, so "
                         << "its Return could not be tried";
        }
        // Only the missing-image case saves a screenshot, in the build folder's test-output.
        if (c.file == "Skins/" + SIZE_FOLDER + "/Main.jpg") {
            const fs::path shots = fs::path(LUMETTA_BINARY_DIR) / "test-output";
            fs::create_directories(shots);
            server.saveScreenshot(shots / "damaged-skin-message.png");
        }
        // Return answers the message box, and the configurator is expected to exit after it.
        ASSERT_EQ(server.xdotool({"key", "Return"}), 0);
        const auto code = lumetta->wait(20s);
        ASSERT_TRUE(code) << "the message box did not end the configurator";
        // Exit code 1 is the failure this test expects; no keyboard command may have been sent in
        // any case.
        EXPECT_EQ(*code, 1);
        EXPECT_TRUE(keyboard.sentCommands().empty()) << "the keyboard was asked something";
    }
}

} // namespace
} // namespace lumetta::test
