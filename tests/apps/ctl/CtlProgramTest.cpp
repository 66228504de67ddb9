// lumetta-ctl as users run it: the program from its own folder, against the simulated keyboard.
#include "TestKeyMaps.h"
#include "lighting/model/LayerRecord.h"
#include "platform/os/InstanceLock.h"
#include "profiles/IniFile.h"
#include "shell/startup/ConfiguratorStartup.h"
#include "support/KbsimProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>

namespace lumetta {
namespace {

namespace fs = std::filesystem;
using testing::KbsimProcess;
using testing::TempFolder;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, so a
// missing out.txt or profile compares as "".
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Holds what one run of lumetta-ctl left behind: its exit code as finish maps it, and everything
// it wrote to standard output and standard error. The code stays -1 only until finish fills it.
struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// A program folder laid out as an installed one: lumetta-ctl, libHidlink.so and a key map.
class CtlProgram : public ::testing::Test {
protected:
    // Builds a fresh program folder for each test inside the temporary folder, and the environment
    // the program will get. The ASSERT stops the test here when the simulated keyboard is not
    // running, since every test talks to it.
    void SetUp() override {
        ASSERT_TRUE(keyboard.running());
        // The program and its library sit side by side under the names an installed copy uses, so
        // the program has to find libHidlink.so next to itself.
        fs::copy_file(LUMETTA_CTL_PATH, program() / "lumetta-ctl");
        fs::copy_file(LUMETTA_HIDLINK_PATH, program() / "libHidlink.so");
        // The identity key map goes where the program looks for its skin. CtlLighting writes a
        // different map over the same path.
        fs::create_directories(program() / "Skins/1366x768");
        std::ofstream(program() / "Skins/1366x768/KeyboardButtons.xml")
            << testing::identityKeyMapXml();
        fs::create_directories(runtime());
        // Only the owner may use the runtime folder, as XDG runtime directories are expected to
        // be; the instance lock files are made in it.
        fs::permissions(runtime(), fs::perms::owner_all, fs::perm_options::replace);
        // This is the child's whole environment, and nothing is inherited. The HIDLINK roots steer
        // the library to the simulator's sysfs and device trees, and HOME and XDG_CONFIG_HOME keep
        // saved profiles inside the temporary folder.
        environment = {"HIDLINK_SYSFS_ROOT=" + keyboard.sysfs().string(),
                       "HIDLINK_DEV_ROOT=" + keyboard.dev().string(),
                       "XDG_RUNTIME_DIR=" + runtime().string(),
                       "XDG_CONFIG_HOME=" + (work.path() / "config").string(),
                       "HOME=" + work.path().string(),
                       "PATH=/usr/bin:/bin"};
    }

    // The program folder is the temporary folder itself, so the data folders, out.txt and err.txt
    // all sit next to the copied program.
    fs::path program() const { return work.path(); }
    fs::path runtime() const { return work.path() / "run"; }
    fs::path dir(const std::string& name) const { return work.path() / "data" / name; }

    // Launches lumetta-ctl with the given arguments without waiting for it. Standard output and
    // error go to out.txt and err.txt, truncated on each start, so finish reads only this run's
    // text.
    pid_t start(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {(program() / "lumetta-ctl").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        // posix_spawn wants mutable, null-terminated char* arrays. These point into argv and
        // environment, which both outlive the spawn call.
        std::vector<char*> argp;
        for (auto& arg : argv) {
            argp.push_back(arg.data());
        }
        argp.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = (work.path() / "out.txt").string();
        const std::string err = (work.path() / "err.txt").string();
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = -1;
        // The program is named by its full path (posix_spawn, not posix_spawnp), so PATH plays no
        // part in finding it.
        posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // Blocks until the process ends, then collects its exit code and both outputs. Each start must
    // be paired with exactly one finish.
    Outcome finish(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        Outcome outcome;
        // A normal exit gives its status. Death by a signal gives 1000 plus the signal number,
        // e.g. SIGKILL (9) gives 1009, so it cannot be mistaken for an exit status.
        outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        outcome.out = readFile(work.path() / "out.txt");
        outcome.err = readFile(work.path() / "err.txt");
        return outcome;
    }

    // Runs to completion. Tests that must act while the program is running call start and finish
    // themselves.
    Outcome run(const std::vector<std::string>& args) { return finish(start(args)); }

    // Returns one field of the simulator's "state" group as text. "requests" is used throughout as
    // a counter, to prove that a refused command sent the keyboard nothing.
    std::string state(const std::string& key) { return keyboard.values("state")[key]; }

    KbsimProcess keyboard;
    TempFolder work{"lumetta-ctl"};
    // Entries are KEY=VALUE strings; start hands their buffers to the child.
    std::vector<std::string> environment;
};

// The seven files a read writes: the six profiles, numbered from 0 as the keyboard numbers them,
// and config.ini.
std::vector<std::string> profileFileNames() {
    return {"Profile0.Prf", "Profile1.Prf", "Profile2.Prf", "Profile3.Prf",
            "Profile4.Prf", "Profile5.Prf", "config.ini"};
}

// Reads with profile 1 current, writes the files back, reads again into a second folder and
// compares every file byte for byte. Each step must leave the keyboard on the same profile and in
// led-mode 0.
TEST_F(CtlProgram, ReadThenWriteRoundTripsTheKeyboardsProfilesExactly) {
    // Going by the config.ini and state checks below, the keyboard's current profile is 1 after
    // this press, so the round trip is checked away from profile 0.
    keyboard.control("press-profile-key");
    Outcome read = run({"read", "--dir", dir("a").string()});
    ASSERT_EQ(read.code, 0) << read.err;
    EXPECT_EQ(read.err, "") << "no progress bar when standard error is not a terminal";
    for (const std::string& name : profileFileNames()) {
        ASSERT_TRUE(fs::exists(dir("a") / name)) << name;
        // Each profile file starts with the UTF-16 little-endian byte-order mark FF FE.
        EXPECT_TRUE(readFile(dir("a") / name).starts_with("\xFF\xFE")) << name;
    }
    // config.ini records which profile is current on the keyboard.
    EXPECT_EQ(IniFile(dir("a") / "config.ini").readInt(u"Setting", u"Profile", -1), 1);
    EXPECT_EQ(state("current-profile"), "1");
    EXPECT_EQ(state("led-mode"), "0");

    Outcome write = run({"write", "--dir", dir("a").string()});
    ASSERT_EQ(write.code, 0) << write.err;
    EXPECT_EQ(state("current-profile"), "1");
    EXPECT_EQ(state("led-mode"), "0");

    ASSERT_EQ(run({"read", "--dir", dir("b").string()}).code, 0);
    for (const std::string& name : profileFileNames()) {
        EXPECT_EQ(readFile(dir("a") / name), readFile(dir("b") / name)) << name;
    }
}

// A second read into a filled folder exits 2 without touching the keyboard. With --force it
// overwrites the files but keeps the PROFILE_NAME_PIC the user set.
TEST_F(CtlProgram, ReadReplacesFilesOnlyWhenForcedAndKeepsPictureNames) {
    ASSERT_EQ(run({"read", "--dir", dir("a").string()}).code, 0);
    IniFile(dir("a") / "Profile0.Prf").writeString(u"NAME", u"PROFILE_NAME_PIC", u"sunset.png");
    const std::string before = readFile(dir("a") / "Profile0.Prf");
    // Snapshot of the request counter, to show that the refused read sends nothing.
    const std::string requests = state("requests");

    const Outcome refused = run({"read", "--dir", dir("a").string()});
    EXPECT_EQ(refused.code, 2);
    EXPECT_NE(refused.err.find("--force"), std::string::npos);
    EXPECT_EQ(readFile(dir("a") / "Profile0.Prf"), before);
    EXPECT_EQ(state("requests"), requests) << "the keyboard was not touched";

    ASSERT_EQ(run({"read", "--dir", dir("a").string(), "--force"}).code, 0);
    EXPECT_EQ(IniFile(dir("a") / "Profile0.Prf").readString(u"NAME", u"PROFILE_NAME_PIC", u""),
              u"sunset.png");
}

// --profile counts from 1, so --profile 3 writes the keyboard's profile 2, the one whose name was
// edited.
TEST_F(CtlProgram, WritingOneProfileChangesOnlyThatProfile) {
    ASSERT_EQ(run({"read", "--dir", dir("a").string()}).code, 0);
    IniFile(dir("a") / "Profile2.Prf").writeString(u"NAME", u"PROFILE_NAME", u"Gaming");
    const auto otherBefore = keyboard.values("profile 4");

    const Outcome write = run({"write", "--dir", dir("a").string(), "--profile", "3"});
    ASSERT_EQ(write.code, 0) << write.err;
    // Only the head of the stored name bytes is compared.
    EXPECT_EQ(keyboard.values("profile 2")["name-bytes"].substr(0, 24), "470061006d0069006e006700");
    // The whole value map of a profile that was not written must match its snapshot from before.
    EXPECT_EQ(keyboard.values("profile 4"), otherBefore);
    // Writing one profile leaves the keyboard on profile 0.
    EXPECT_EQ(state("current-profile"), "0");
}

// switch counts from 1 as well: switch 4 makes keyboard profile 3 current.
TEST_F(CtlProgram, SwitchMakesTheProfileCurrentAndLeavesNormalMode) {
    const Outcome outcome = run({"switch", "4"});
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(state("current-profile"), "3");
    EXPECT_EQ(state("led-mode"), "0");
}

// The info lines come from the simulator's fixed identity. list prints one line per keyboard
// found, with the node path first.
TEST_F(CtlProgram, InfoAndListDescribeTheKeyboard) {
    const Outcome info = run({"info"});
    ASSERT_EQ(info.code, 0) << info.err;
    EXPECT_EQ(info.out, "model: LUMETTA-SIM-0001\nlayout id: 1\nlayout type: 1\n"
                        "firmware version: V1.2 build 5\napplication version: 1.2 build 5\n");

    const Outcome list = run({"list"});
    ASSERT_EQ(list.code, 0) << list.err;
    EXPECT_NE(list.out.find(keyboard.dev().string() + "/hidraw"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("  04d9:0203  application  layout 1\n"), std::string::npos) << list.out;
    // Counting newlines counts keyboards, since each keyboard gets exactly one line.
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 1) << "one keyboard";
}

// The exit codes checked here are 2 for usage, 4 when another holder has the keyboard, 1 for a
// missing skin, a missing library or a keyboard error, and 3 when no keyboard is there.
TEST_F(CtlProgram, ExitCodesTellWhatWentWrong) {
    // Profile 9 is out of range, frob is no command, and a missing folder cannot be written; all
    // three are usage errors.
    EXPECT_EQ(run({"switch", "9"}).code, 2);
    EXPECT_EQ(run({"frob"}).code, 2);
    EXPECT_EQ(run({"write", "--dir", dir("missing").string()}).code, 2);

    {
        ::setenv("XDG_RUNTIME_DIR", runtime().c_str(), 1);
        // The setenv above points the test's own lock at the same runtime folder the child sees,
        // so the child finds the lock this test holds.
        const os::InstanceLock configurator = os::InstanceLock::acquire(CONFIGURATOR_INSTANCE_NAME);
        ASSERT_TRUE(configurator.held());
        const std::string requests = state("requests");
        // While the configurator's lock is held, a read exits 4, sends no request and does not
        // even create its target folder.
        const Outcome busy = run({"read", "--dir", dir("a").string()});
        EXPECT_EQ(busy.code, 4);
        EXPECT_NE(busy.err.find("the configurator holds the keyboard"), std::string::npos);
        EXPECT_EQ(state("requests"), requests);
        EXPECT_FALSE(fs::exists(dir("a")));
    }
    {
        // A second lumetta-ctl is told that another one holds the keyboard, not the configurator.
        const os::InstanceLock other = os::InstanceLock::acquire("Wrenfield_Lumetta_ctl");
        ASSERT_TRUE(other.held());
        // The lock taken above is the one the expected message attributes to another lumetta-ctl,
        // so info must report a second instance rather than the configurator.
        const Outcome busy = run({"info"});
        EXPECT_EQ(busy.code, 4);
        EXPECT_EQ(busy.err,
                  "lumetta-ctl: another lumetta-ctl holds the keyboard; wait for it to end "
                  "(nothing was changed)\n");
    }
    // Both locks were released at the end of their blocks. Their files must go with them, leaving
    // the runtime folder empty.
    EXPECT_TRUE(fs::is_empty(runtime())) << "the lock files go with their holders";

    // With the skin removed, the error must name the Skins folder so the user sees where it is
    // looked for. The file is restored for the next step.
    fs::remove(program() / "Skins/1366x768/KeyboardButtons.xml");
    const Outcome noSkin = run({"read", "--dir", dir("a").string()});
    EXPECT_EQ(noSkin.code, 1);
    EXPECT_NE(noSkin.err.find("the skin is missing"), std::string::npos) << noSkin.err;
    EXPECT_NE(noSkin.err.find((program() / "Skins").string()), std::string::npos) << noSkin.err;
    std::ofstream(program() / "Skins/1366x768/KeyboardButtons.xml") << testing::identityKeyMapXml();

    // Without libHidlink.so next to the program, info fails with 1 and names the library. The copy
    // is put back afterwards.
    fs::remove(program() / "libHidlink.so");
    const Outcome noLayer = run({"info"});
    EXPECT_EQ(noLayer.code, 1);
    EXPECT_NE(noLayer.err.find("libHidlink.so"), std::string::npos) << noLayer.err;
    fs::copy_file(LUMETTA_HIDLINK_PATH, program() / "libHidlink.so");

    // Waits until the device is gone after unplugging, so the program cannot see it half-removed.
    // info and list then both exit 3.
    keyboard.control("unplug");
    ASSERT_TRUE(keyboard.waitForPresence(false));
    const Outcome away = run({"info"});
    EXPECT_EQ(away.code, 3);
    EXPECT_EQ(away.err, "lumetta-ctl: no keyboard found\n");
    EXPECT_EQ(run({"list"}).code, 3);
}

// Describes one way to damage a profile file: the name shown by SCOPED_TRACE, the change to apply,
// and a substring the refusal must contain.
struct DamagedFile {
    const char* name;
    std::function<void(const fs::path&)> damage;
    const char* what; // expected in the message, after the file's name
};

// Replaces the file's content with exactly these bytes, in binary mode so nothing is translated.
void writeRaw(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A damaged profile file is refused before anything is sent, naming the file, the key and what
// is wrong; --force sends what the lenient reading makes of it, as before.
TEST_F(CtlProgram, WriteRefusesDamagedProfileFilesBeforeSendingAnything) {
    // Reads a complete, valid set of files from the keyboard; each case starts from a copy of it.
    ASSERT_EQ(run({"read", "--dir", dir("good").string()}).code, 0);
    // Every case damages Profile2.Prf, the keyboard's profile 2, which --profile 3 writes. The
    // forced write therefore really reads each damaged file.
    const DamagedFile cases[] = {
        {"empty", [](const fs::path& f) { writeRaw(f, ""); }, "Profile2.Prf: is empty"},
        {"only a byte-order mark", [](const fs::path& f) { writeRaw(f, "\xFF\xFE"); },
         "Profile2.Prf: [NAME] PROFILE_NAME: missing"},
        {"cut in half",
         [](const fs::path& f) {
             // Keeps half the file, rounded down to an even byte count so the cut falls between
             // two-byte units. For example, 14 bytes keep 6 and 10 keep 4.
             const std::string bytes = readFile(f);
             writeRaw(f, bytes.substr(0, bytes.size() / 4 * 2));
         },
         "hexadecimal digits where 3098 belong"},
        {"random bytes",
         [](const fs::path& f) {
             // A fixed seed and a linear congruential step give the same 5000 bytes on every run.
             // Each byte is the top byte of the generator's state.
             std::string bytes(5000, '\0');
             std::uint32_t x = 12345;
             for (char& c : bytes) {
                 x = x * 1664525u + 1013904223u;
                 c = static_cast<char>(x >> 24);
             }
             writeRaw(f, bytes);
         },
         "missing"},
        {"bad checksum",
         [](const fs::path& f) {
             // Overwrites SYSTEM_STATUS with a value whose checksum the program must reject.
             IniFile(f).writeString(u"EFFECT", u"SYSTEM_STATUS", u"01010003");
         },
         "Profile2.Prf: [EFFECT] SYSTEM_STATUS: wrong checksum"},
        {"wrong length",
         [](const fs::path& f) {
             const IniFile file(f);
             const std::u16string value = file.readString(u"EFFECT", u"BASE_LAYER", u"");
             // Dropping the first two hex digits leaves 3096 where 3098 belong, the counts the
             // message reports.
             file.writeString(u"EFFECT", u"BASE_LAYER", value.substr(2));
         },
         "Profile2.Prf: [EFFECT] BASE_LAYER: 3096 hexadecimal digits where 3098 belong"},
        {"unknown effect",
         [](const fs::path& f) { IniFile(f).writeInt(u"EFFECT", u"SELECT_EFFECT", 4107); },
         "Profile2.Prf: [EFFECT] SELECT_EFFECT: unknown effect code 4107"},
        {"name longer than the field",
         [](const fs::path& f) {
             // Writes one character more than the 259 the name field holds.
             IniFile(f).writeString(u"NAME", u"PROFILE_NAME", std::u16string(260, u'x'));
         },
         "[NAME] PROFILE_NAME: the name has 260 characters; a profile name holds at most 259"},
        {"over the size limit",
         [](const fs::path& f) { fs::resize_file(f, IniFile::MAX_FILE_BYTES + 1); },
         "Profile2.Prf: is larger than a profile file can be"},
    };
    // Each case gets its own folder, so no damage carries over to the next case.
    for (const DamagedFile& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path damaged = dir(std::string("damaged-") + c.name);
        fs::create_directories(damaged);
        for (const std::string& name : profileFileNames()) {
            fs::copy_file(dir("good") / name, damaged / name);
        }
        c.damage(damaged / "Profile2.Prf");
        // The counter snapshot is taken after the damage and before any run.
        const std::string requests = state("requests");

        const Outcome refused = run({"write", "--dir", damaged.string()});
        EXPECT_EQ(refused.code, 2);
        EXPECT_NE(refused.err.find(c.what), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("nothing was sent"), std::string::npos) << refused.err;
        // The refusal is a single line.
        EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
        EXPECT_EQ(state("requests"), requests) << "the keyboard was touched";

        // --force writes whatever the lenient reading makes of the file, so the request counter
        // must now change.
        const Outcome forced =
            run({"write", "--dir", damaged.string(), "--profile", "3", "--force"});
        EXPECT_EQ(forced.code, 0) << forced.err;
        EXPECT_NE(state("requests"), requests);
    }
    // Only the files that are written are read: a damaged profile 5 does not stop profile 3.
    writeRaw(dir("good") / "Profile4.Prf", "");
    EXPECT_EQ(run({"write", "--dir", dir("good").string(), "--profile", "3"}).code, 0);
}

TEST_F(CtlProgram, AnUnpluggedKeyboardEndsAWriteWithAKeyboardError) {
    ASSERT_EQ(run({"read", "--dir", dir("a").string()}).code, 0);
    // The simulator is told to drop away partway through. The write must then end with 1 and say
    // the keyboard was unplugged.
    keyboard.control("unplug-after 50");
    const Outcome write = run({"write", "--dir", dir("a").string()});
    EXPECT_EQ(write.code, 1);
    EXPECT_NE(write.err.find("unplugged"), std::string::npos) << write.err;
}

TEST_F(CtlProgram, CtrlCStopsAReadPutsTheKeyboardBackAndWritesNothing) {
    keyboard.control("press-profile-key");
    // Slow answers keep the read going long enough to interrupt it.
    keyboard.control("delay-answers 5");
    const pid_t pid = start({"read", "--dir", dir("a").string()});
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits until the simulator has counted at least 40 requests, or until 20 seconds pass. The
    // "0" prefix makes an empty counter parse as 0 instead of throwing, while "41" still parses as
    // 41.
    while (std::stoul("0" + state("requests")) < 40 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGINT);
    // 130 is the program's own exit status after it handles SIGINT. Had the signal killed it,
    // finish would give 1002.
    const Outcome outcome = finish(pid);
    EXPECT_EQ(outcome.code, 130) << outcome.err;
    // No profile file may be left from the stopped read, and the keyboard is back on profile 1 in
    // led-mode 0.
    EXPECT_FALSE(fs::exists(dir("a") / "Profile0.Prf"));
    EXPECT_EQ(state("current-profile"), "1");
    EXPECT_EQ(state("led-mode"), "0");
}

// A keyboard that answers too late, or not at all, still gets the way back to its normal mode,
// and the message says whether it confirmed it.
TEST_F(CtlProgram, AKeyboardThatAnswersLateIsStillPutBackInItsNormalMode) {
    // Each row injects one simulator fault before a switch. said is text the message must contain
    // about whether the keyboard confirmed the way back.
    const struct {
        const char* fault;
        std::string said;
    } rows[] = {
        // The set-up's first answer is lost; the way back is answered.
        {"drop-answers 1", "lumetta-ctl: the keyboard is back in its normal mode\n"},
        // Every answer comes long after the time-out (last: what it sends late is still
        // queued when the program ends).
        {"delay-answers 5000", "did not confirm that it is back in its normal mode"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fault);
        keyboard.control(row.fault);
        // switch 2 would make profile 1 current. The failure leaves profile 0 current and led-mode
        // 0.
        const Outcome outcome = run({"switch", "2"});
        EXPECT_EQ(outcome.code, 1) << outcome.err;
        EXPECT_NE(outcome.err.find("the keyboard does not answer"), std::string::npos)
            << outcome.err;
        EXPECT_NE(outcome.err.find(row.said), std::string::npos) << outcome.err;
        EXPECT_EQ(state("led-mode"), "0");
        EXPECT_EQ(state("current-profile"), "0");
    }
}

// The command node a simulated keyboard came up on, as its log tells.
std::string commandNode(const KbsimProcess& keyboard) {
    const std::string log = readFile(keyboard.logPath());
    const std::string mark = "plugged in as 04d9:0203 at ";
    // rfind takes the last plug-in line, so a keyboard that was plugged in again reports its
    // newest node. With no such line, the result is "".
    const auto at = log.rfind(mark);
    if (at == std::string::npos) {
        return "";
    }
    const auto start = at + mark.size();
    // Takes the text up to the end of the line. With no newline, the length is huge and substr
    // keeps the rest of the log.
    return log.substr(start, log.find('\n', start) - start);
}

TEST_F(CtlProgram, WithTwoKeyboardsAChangeGoesOnlyToTheOneChosen) {
    // Starts a second simulated keyboard under the same root, so one program sees both. The
    // messages below show it reports layout 2.
    KbsimProcess second("eu", keyboard.root());
    ASSERT_TRUE(second.running());
    const std::string first = commandNode(keyboard);
    const std::string other = commandNode(second);
    ASSERT_NE(first, "");
    ASSERT_NE(other, "");
    const Outcome list = run({"list"});
    ASSERT_EQ(list.code, 0) << list.err;
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 2) << list.out;

    const std::string requests = state("requests");
    const std::string otherRequests = second.values("state")["requests"];
    // Tries two ways of leaving the choice open: no --device, and a --device naming no keyboard.
    // Both must refuse with 2 and list both keyboards.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"switch", "3"},
          std::vector<std::string>{"switch", "3", "--device", keyboard.dev().string() + "/none"}}) {
        const Outcome refused = run(args);
        EXPECT_EQ(refused.code, 2) << refused.err;
        EXPECT_NE(refused.err.find("nothing was changed"), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("\n  " + first + "  04d9:0203  application  layout 1"),
                  std::string::npos)
            << refused.err;
        EXPECT_NE(refused.err.find("\n  " + other + "  04d9:0203  application  layout 2"),
                  std::string::npos)
            << refused.err;
    }
    // Neither keyboard was sent anything by the refusals.
    EXPECT_EQ(state("requests"), requests);
    EXPECT_EQ(second.values("state")["requests"], otherRequests);

    // Choosing the node read from the log reaches only the second keyboard, which ends up on
    // profile 2.
    const Outcome chosen = run({"switch", "3", "--device", other});
    ASSERT_EQ(chosen.code, 0) << chosen.err;
    EXPECT_EQ(second.values("state")["current-profile"], "2");
    EXPECT_EQ(second.values("state")["led-mode"], "0");
    EXPECT_EQ(state("requests"), requests) << "the other keyboard heard nothing";

    // Reading takes the first and says so; --device reads the other.
    const Outcome info = run({"info"});
    // Read-only commands pick the first keyboard and name it on standard error.
    ASSERT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.err.find("using " + first), std::string::npos) << info.err;
    EXPECT_NE(info.out.find("layout id: 1\n"), std::string::npos) << info.out;
    const Outcome otherInfo = run({"info", "--device", other});
    ASSERT_EQ(otherInfo.code, 0) << otherInfo.err;
    EXPECT_NE(otherInfo.out.find("layout id: 2\n"), std::string::npos) << otherInfo.out;
}

TEST_F(CtlProgram, JsonDocumentsForScripts) {
    const std::string node = commandNode(keyboard);
    // The JSON carries the same IDs as list's text line, but in decimal: 1241 is 0x04d9 and 515 is
    // 0x0203.
    const Outcome list = run({"list", "--json"});
    ASSERT_EQ(list.code, 0) << list.err;
    EXPECT_EQ(list.out, "{\"keyboards\":[{\"device\":\"" + node +
                            "\",\"vendor_id\":1241,\"product_id\":515,\"mode\":\"application\","
                            "\"layout_type\":1}]}\n");

    const Outcome info = run({"info", "--json"});
    ASSERT_EQ(info.code, 0) << info.err;
    EXPECT_EQ(info.out, "{\"device\":\"" + node +
                            "\",\"model\":\"LUMETTA-SIM-0001\",\"layout_id\":1,\"layout_type\":1,"
                            "\"firmware_version\":\"V1.2 build 5\",\"application_version\":\"1.2 "
                            "build 5\"}\n");

    // Each effect states which options it takes. null marks an option the effect does not take,
    // and a range gives its min and max.
    const Outcome effects = run({"list-effects", "--json"});
    ASSERT_EQ(effects.code, 0) << effects.err;
    EXPECT_TRUE(effects.out.starts_with(
        "{\"effects\":[{\"name\":\"static\",\"color\":true,\"background\":false,"
        "\"random\":false,\"speed\":null,\"direction\":null,\"percent\":null},"))
        << effects.out;
    EXPECT_NE(effects.out.find("{\"name\":\"snake\",\"color\":true,\"background\":true,"
                               "\"random\":true,\"speed\":{\"min\":0,\"max\":6},\"direction\":{"
                               "\"min\":0,\"max\":1,\"words\":[\"forward\",\"back\"]},"
                               "\"percent\":null}"),
              std::string::npos)
        << effects.out;
    EXPECT_TRUE(effects.out.ends_with("]}\n")) << effects.out;

    keyboard.control("unplug");
    ASSERT_TRUE(keyboard.waitForPresence(false));
    // With no keyboard the exit code is 3, but the output is still a JSON document with an empty
    // list, so scripts can parse it.
    const Outcome none = run({"list", "--json"});
    EXPECT_EQ(none.code, 3);
    EXPECT_EQ(none.out, "{\"keyboards\":[]}\n");
}

} // namespace
} // namespace lumetta

namespace lumetta {
namespace {

// A small keyboard whose keys carry the names printed on them: the WASD and arrow keys on the
// LEDs the presets light, and a few names that need care (a space, an '=' sign).
std::string namedKeyMapXml() {
    // Eleven keys, matching KEY_NUM; the second value is the LED each key lights.
    const std::pair<const char*, int> keys[] = {
        {"Esc", 0x00},  {"W", 0x05},    {"A", 0x0A},     {"S", 0x0C},     {"D", 0x0D}, {"Up", 0x3D},
        {"Down", 0x3E}, {"Left", 0x3F}, {"Right", 0x46}, {"Num 7", 0x50}, {"=", 0x20},
    };
    std::string keyboard = "<KEY_NUM>11</KEY_NUM>";
    std::string led;
    int number = 0;
    // Each key makes one KEYBOARD entry and one LED entry under the same BUTTON_n name. For
    // example, Esc becomes <BUTTON_1>Esc,10,0,9,9,,0</BUTTON_1> and
    // <BUTTON_1>L,1,1,0,0,,0</BUTTON_1>.
    for (const auto& [name, light] : keys) {
        const std::string entry = "BUTTON_" + std::to_string(++number);
        keyboard += "<" + entry + ">" + name + "," + std::to_string(number * 10) + ",0,9,9,," +
                    std::to_string(light) + "</" + entry + ">";
        led += "<" + entry + ">L,1," + std::to_string(number) + ",0,0,,0</" + entry + ">";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Buttons>\n<KEYBOARD>" + keyboard +
           "</KEYBOARD>\n<LED>" + led + "</LED>\n</Buttons>\n";
}

// The colour of one LED in a key-colour memory as the simulator reports it.
std::string ledColor(const std::string& memoryHex, int led) {
    // Each LED takes six hex digits, so LED 0x05 is digits 30 to 35.
    return memoryHex.substr(static_cast<std::size_t>(led) * 6, 6);
}

// Fills base's raw bytes from the hex stored in [EFFECT] BASE_LAYER and passes on readStruct's
// result.
bool readBaseLayer(const fs::path& file, LayerRecord& base) {
    return IniFile(file).readStruct(
        u"EFFECT", u"BASE_LAYER",
        std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(&base), sizeof base));
}

// A CtlProgram that uses the named key map, for commands that address keys by the names printed on
// them.
class CtlLighting : public CtlProgram {
protected:
    void SetUp() override {
        CtlProgram::SetUp();
        // Replaces the identity map that the base SetUp just wrote.
        std::ofstream(program() / "Skins/1366x768/KeyboardButtons.xml") << namedKeyMapXml();
    }
    // Profiles are saved under the config home set in the environment, numbered from 0.
    fs::path profileFile(int index) const {
        return work.path() / "config/Wrenfield/Lumetta" /
               ("Profile" + std::to_string(index) + ".Prf");
    }
};

// Each row sets one effect. The test then checks the keyboard's effect list, its selected effect
// and the effect's entry, followed by the saved SELECT_EFFECT. The keyboard must stay on profile 0
// in led-mode 0.
TEST_F(CtlLighting, EffectPutsTheEffectIntoTheListRunsItAndSavesIt) {
    const struct {
        std::vector<std::string> args;
        int profile; // as the keyboard numbers them
        std::string list;
        std::string selected;
        std::string entry; // "entry-1-N" of the effect, prefix and suffix to check
        std::string entryHead;
        std::string entryTail;
        int savedEffect;
    } rows[] = {
        // After the running wave, ahead of what followed it.
        {{"effect", "ripple", "--color", "ff8000", "--background", "#000010", "--speed", "6"},
         0,
         "04060200",
         "6",
         "entry-1-6",
         "0660",
         "ff8000000010",
         0x1009},
        // Already in the list: it stays where it is; another profile than the running one.
        {{"effect", "static", "--color", "00FF00", "--profile", "4"},
         3,
         "0001",
         "0",
         "entry-1-0",
         "000000ffffff",
         "00ff00000000",
         0x1000},
        {{"effect", "wave", "--random", "--direction", "3", "--speed", "0", "--profile", "2"},
         1,
         "020400",
         "4",
         "entry-1-4",
         "0450820a",
         "",
         0x1001},
        {{"effect", "off", "--profile", "6"}, 5, "01fe", "254", "", "", "", 0x100F},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args[1] + " on profile " + std::to_string(row.profile));
        const Outcome outcome = run(row.args);
        ASSERT_EQ(outcome.code, 0) << outcome.err;
        // The printed profile counts from 1, one more than the keyboard's number.
        EXPECT_EQ(outcome.out,
                  "profile " + std::to_string(row.profile + 1) + ": runs " + row.args[1] + "\n");
        auto held = keyboard.values("profile " + std::to_string(row.profile));
        EXPECT_TRUE(held["effect-list"].starts_with(row.list + "ff")) << held["effect-list"];
        EXPECT_EQ(held["selected-effect"], row.selected);
        // The off row has no entry to check.
        if (!row.entry.empty()) {
            EXPECT_TRUE(held[row.entry].starts_with(row.entryHead)) << held[row.entry];
            EXPECT_TRUE(held[row.entry].ends_with(row.entryTail)) << held[row.entry];
        }
        const IniFile file(profileFile(row.profile));
        EXPECT_EQ(file.readInt(u"EFFECT", u"SELECT_EFFECT", 0), row.savedEffect);
        EXPECT_EQ(state("current-profile"), "0") << "the keyboard stays on its profile";
        EXPECT_EQ(state("led-mode"), "0");
    }
    // The saved base layer of profile 0 holds the ripple from the first row, with its colours and
    // speed.
    LayerRecord base{};
    ASSERT_TRUE(readBaseLayer(profileFile(0), base));
    EXPECT_EQ(base.effectList[1], EffectCode::RIPPLE);
    EXPECT_EQ(base.rippleParams.color, makeColor(0xFF, 0x80, 0x00));
    EXPECT_EQ(base.rippleParams.backColor, makeColor(0x00, 0x00, 0x10));
    EXPECT_EQ(base.rippleParams.speed, 6);
}

TEST_F(CtlLighting, KeysAndPresetsPaintTheMemoryByKeyName) {
    // "==00ff00" must reach the key named "=" with colour 00ff00, and "num7" must find "Num 7".
    Outcome keys =
        run({"keys", "--memory", "2", "W=ff0000", "num7=0000FF", "==00ff00", "--profile", "2"});
    ASSERT_EQ(keys.code, 0) << keys.err;
    EXPECT_EQ(keys.out, "profile 2: painted 3 keys of memory 2\n");
    // Memory 2 is key-colors-1, and --profile 2 is keyboard profile 1.
    auto held = keyboard.values("profile 1");
    EXPECT_EQ(ledColor(held["key-colors-1"], 0x05), "ff0000");
    EXPECT_EQ(ledColor(held["key-colors-1"], 0x50), "0000ff");
    EXPECT_EQ(ledColor(held["key-colors-1"], 0x20), "00ff00");
    // Keys that are not named keep their earlier colours.
    EXPECT_EQ(ledColor(held["key-colors-1"], 0x3D), "ff0000") << "the arrow keys keep theirs";
    EXPECT_EQ(ledColor(held["key-colors-0"], 0x05), "00ff00") << "memory 1 untouched";

    LayerRecord base{};
    ASSERT_TRUE(readBaseLayer(profileFile(1), base));
    EXPECT_EQ(base.custom2.presetKind, PresetKind::CUSTOM);
    EXPECT_EQ(base.custom2.keyColor[1], makeColor(0xFF, 0, 0));

    // The wasd preset repaints memory 2. W, A, S and D get their own colours, Num 7 becomes
    // 000000, and the saved kind becomes WASD.
    const Outcome preset = run({"preset", "wasd", "--memory", "2", "--profile", "2"});
    ASSERT_EQ(preset.code, 0) << preset.err;
    held = keyboard.values("profile 1");
    EXPECT_EQ(ledColor(held["key-colors-1"], 0x0A), "ff0000");
    EXPECT_EQ(ledColor(held["key-colors-1"], 0x05), "00ff00");
    EXPECT_EQ(ledColor(held["key-colors-1"], 0x0C), "ffffff");
    EXPECT_EQ(ledColor(held["key-colors-1"], 0x0D), "0000ff");
    EXPECT_EQ(ledColor(held["key-colors-1"], 0x50), "000000");
    ASSERT_TRUE(readBaseLayer(profileFile(1), base));
    EXPECT_EQ(base.custom2.presetKind, PresetKind::WASD);
}

// Each bad command must exit 2 with its message. None of them may send a request or save a profile
// file.
TEST_F(CtlLighting, RefusalsAreUsageErrorsAndSendNothing) {
    const struct {
        std::vector<std::string> args;
        std::string message;
    } rows[] = {
        {{"effect", "Sparkle"}, "unknown effect \"Sparkle\"; effects: static, breathing, wave"},
        {{"effect", "static", "--speed", "3"}, "--speed does not go with static"},
        {{"effect", "breathing", "--background", "000000"}, "--background does not go with"},
        {{"effect", "wave", "--direction", "4"}, "--direction must be 0 to 3"},
        {{"effect", "snake", "--direction", "2"}, "--direction must be 0 to 1"},
        {{"effect", "ripple", "--speed", "7"}, "--speed must be 0 to 6"},
        {{"effect", "raindrop", "--percent", "5"}, "--percent must be 0 to 4"},
        {{"effect", "wave", "--color", "12345"}, "--color needs a colour RRGGBB"},
        {{"effect", "wave", "--profile", "7"}, "the profile number must be 1 to 6"},
        {{"keys", "--memory", "1", "Q=ff0000"}, "has no key \"Q\""},
        {{"keys", "--memory", "3", "W=ff0000"}, "the memory number must be 1 or 2"},
        {{"keys", "W=ff0000"}, "keys needs --memory 1|2"},
        {{"keys", "--memory", "1", "W=red"}, "keys takes NAME=RRGGBB"},
        {{"preset", "rainbow", "--memory", "1"}, "unknown preset \"rainbow\"; presets: wasd"},
    };
    const std::string requests = state("requests");
    for (const auto& row : rows) {
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.code, 2) << row.message;
        EXPECT_NE(outcome.err.find(row.message), std::string::npos) << outcome.err;
    }
    EXPECT_EQ(state("requests"), requests) << "nothing was sent";
    EXPECT_FALSE(fs::exists(profileFile(0)));
}

// list-effects prints each effect with the options it takes. list-keys prints the map's names in
// map order, and its JSON also carries the layout type.
TEST_F(CtlLighting, ListsNameWhatTheCommandsAccept) {
    const Outcome effects = run({"list-effects"});
    ASSERT_EQ(effects.code, 0) << effects.err;
    EXPECT_TRUE(effects.out.starts_with("static         --color\n"
                                        "breathing      --color --random --speed 0-6\n"
                                        "wave           --color --random --speed 0-6 "
                                        "--direction 0-3\n"))
        << effects.out;
    EXPECT_TRUE(effects.out.ends_with("multilayer\noff\n")) << effects.out;

    const Outcome keys = run({"list-keys"});
    ASSERT_EQ(keys.code, 0) << keys.err;
    EXPECT_EQ(keys.out, "Esc\nW\nA\nS\nD\nUp\nDown\nLeft\nRight\nNum 7\n=\n");
    const Outcome json = run({"list-keys", "--json"});
    ASSERT_EQ(json.code, 0) << json.err;
    EXPECT_EQ(json.out, "{\"layout_type\":1,\"keys\":[\"Esc\",\"W\",\"A\",\"S\",\"D\",\"Up\","
                        "\"Down\",\"Left\",\"Right\",\"Num 7\",\"=\"]}\n");
}

} // namespace
} // namespace lumetta
