// lumetta-ctl read with the skin the build stages, against a simulated keyboard of each layout:
// every key's colour in the profile files must be the colour of the LED that key drives.
#include "lighting/model/KeyMapLoader.h"
#include "lighting/model/ProfileRecord.h"
#include "profiles/ProfileFiles.h"
#include "support/KbsimProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

namespace lumetta {
namespace {

namespace fs = std::filesystem;
using testing::KbsimProcess;
using testing::TempFolder;

// Turns a string of hex digit pairs into bytes, two characters per byte. The loop runs only while
// a whole pair remains, so a trailing odd digit is dropped: "abc" gives the single byte 0xab.
std::vector<std::uint8_t> fromHex(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Runs the copied lumetta-ctl with args in a fixed environment. The HIDLINK roots point at the
// simulator's sysfs and dev trees, and the runtime, config and home folders all lie under work.
// Returns the exit code, or -1 if the spawn fails or the child ends other than by exiting, for
// example by a signal.
int runCtl(const fs::path& program, const KbsimProcess& keyboard, const fs::path& work,
           const std::vector<std::string>& args) {
    std::vector<std::string> argv = {(program / "lumetta-ctl").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = {"HIDLINK_SYSFS_ROOT=" + keyboard.sysfs().string(),
                                    "HIDLINK_DEV_ROOT=" + keyboard.dev().string(),
                                    "XDG_RUNTIME_DIR=" + (work / "run").string(),
                                    "XDG_CONFIG_HOME=" + (work / "config").string(),
                                    "HOME=" + work.string(),
                                    "PATH=/usr/bin:/bin"};
    // posix_spawn takes null-terminated arrays of char pointers. These point into argv and env, so
    // those vectors must stay unchanged until the spawn call has returned.
    std::vector<char*> argp, envp;
    for (auto& a : argv) {
        argp.push_back(a.data());
    }
    argp.push_back(nullptr);
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string err = (work / "err.txt").string();
    // The open happens in the child only, so lumetta-ctl's stderr lands in work/err.txt and the
    // test's own stderr is left alone.
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CtlReadLayouts, EveryKeyOfEveryLayoutGetsTheColourOfItsLed) {
    struct Case {
        const char* layout; // as the simulator is told
        int type;           // as the keyboard reports it
        int keys;
    };
    // Each case pairs the layout name given to the simulator with the type number the keyboard
    // reports and the key count that the skin's map for that type must have.
    for (const Case& c : {Case{"us", 1, 104}, Case{"eu", 2, 105}, Case{"jp", 3, 109}}) {
        SCOPED_TRACE(c.layout);
        KbsimProcess keyboard(c.layout);
        ASSERT_TRUE(keyboard.running());
        TempFolder work{"lumetta-ctl-layout"};
        const fs::path program = work.path() / "program";
        fs::create_directories(program);
        fs::create_directories(work.path() / "run");
        // XDG_RUNTIME_DIR is expected to be accessible to its owner alone, so the mode is replaced
        // with exactly owner read, write and execute.
        fs::permissions(work.path() / "run", fs::perms::owner_all, fs::perm_options::replace);
        fs::copy_file(LUMETTA_CTL_PATH, program / "lumetta-ctl");
        fs::copy_file(LUMETTA_HIDLINK_PATH, program / "libHidlink.so");
        // The staged Skins folder is linked into the program folder, and the key map below is
        // loaded from that same link, so the test and lumetta-ctl use one skin.
        fs::create_directory_symlink(fs::path(LUMETTA_STAGE_DIR) / "Skins", program / "Skins");

        const fs::path out = work.path() / "profiles";
        ASSERT_EQ(runCtl(program, keyboard, work.path(), {"read", "--dir", out.string()}), 0);
        // A successful read must leave six profile files, at indexes 0 to 5.
        for (int index = 0; index < 6; ++index) {
            EXPECT_TRUE(fs::exists(profileFilePath(out, index))) << index;
        }

        KeyMap map;
        KeyMapLoader(map).loadKeyMap(c.type, program / "Skins" / "1366x768", nullptr);
        ASSERT_EQ(map.keyCount, c.keys);
        // Profile 6 of a new simulated keyboard holds a colour gradient over its LEDs, so a
        // key given a wrong LED shows a wrong colour.
        ProfileRecord record{};
        readProfileFile(profileFilePath(out, 5), record);
        // The simulator's LED colours for profile 5, three bytes per LED. The size check
        // guarantees 360 bytes, so any LED index below 120 is read inside the buffer.
        const auto leds = fromHex(keyboard.values("profile 5")["key-colors-0"]);
        ASSERT_GE(leds.size(), 120u * 3);
        for (int key = 0; key < map.keyCount; ++key) {
            const int led = map.keyLed[key];
            // LED n's red, green and blue sit at bytes 3n, 3n+1 and 3n+2. For example, LED 10 uses
            // bytes 30, 31 and 32.
            const Color expected = makeColor(leds[3 * led], leds[3 * led + 1], leds[3 * led + 2]);
            EXPECT_EQ(record.baseLayer.custom1.keyColor[key], expected)
                << "key " << key << " LED " << led;
        }
    }
}

} // namespace
} // namespace lumetta
