// A keyboard is attached but its command node may not be opened by the user who runs the
// programs: they must say so, name the node and the udev rule, and not pretend that no keyboard
// is there. Root may open anything, so under root the programs run as the unprivileged user.
#include "platform/os/InstanceLock.h"
#include "support/KbsimProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace lumetta {
namespace {

namespace fs = std::filesystem;
using testing::KbsimProcess;
using testing::TempFolder;

constexpr uid_t NOBODY = 65534;

// Reads the whole file as bytes; a file that cannot be opened yields an empty string, so a child
// that failed before creating its output shows up as empty text.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What one run of a program left: its exit code, or 1000 plus the signal number if a signal ended
// it, and what it wrote to stdout and stderr.
struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

class KeyboardAccess : public ::testing::Test {
protected:
    // Order matters here: the copies and folders must exist before the permission loop widens
    // them, and the runtime folder is narrowed to its owner last.
    void SetUp() override {
        ASSERT_TRUE(keyboard.running());
        // Under root the run becomes NOBODY, so the node's mode is enforced; otherwise the
        // programs run as the test's own user.
        user = ::getuid() == 0 ? NOBODY : ::getuid();
        fs::copy_file(LUMETTA_CTL_PATH, program() / "lumetta-ctl");
        fs::copy_file(LUMETTA_HIDLINK_PATH, program() / "libHidlink.so");
        // The other user may not reach the build folder (a checkout in a private home): the
        // programs run from a copy, the updater with its firmware package behind it.
        fs::create_directories(program() / "Reflasher");
        // The Reflasher folder must be created first, or the copy has nowhere to go.
        fs::copy_file(REFLASHER_PROGRAM, updater());
        fs::create_directories(runtime());
        fs::create_directories(rules());
        // The other user must reach the simulator's tree and the program, nothing more.
        for (const fs::path& folder : {keyboard.folder(), keyboard.root(), work.path(), runtime(),
                                       rules(), program() / "Reflasher"}) {
            // std::filesystem::permissions replaces by default, so each folder ends up as mode
            // 755: others can enter and list it but not write to it.
            fs::permissions(folder, fs::perms::owner_all | fs::perms::group_exec |
                                        fs::perms::group_read | fs::perms::others_exec |
                                        fs::perms::others_read);
        }
        // A gid of -1 leaves the group unchanged; only the owner becomes the run's user, so that
        // user can create the output files there.
        ASSERT_EQ(::chown(runtime().c_str(), user, static_cast<gid_t>(-1)), 0);
        // The replace overrides the 755 set by the loop above, leaving the runtime folder
        // reachable by its owner alone.
        fs::permissions(runtime(), fs::perms::owner_all, fs::perm_options::replace);
    }

    fs::path program() const { return work.path(); }
    fs::path runtime() const { return work.path() / "run"; }
    fs::path rules() const { return work.path() / "rules"; }
    fs::path updater() const { return program() / "Reflasher/Reflasher"; }

    // The simulator's command interface: the node whose collection is the vendor page.
    fs::path commandNode() const { return keyboard.dev() / "hidraw1"; }

    void blockCommandNode() {
        // Resolves the node's path to the file it points at, so that file loses its mode bits;
        // with 0000 only root may still open it.
        const fs::path slave = fs::canonical(commandNode());
        ASSERT_EQ(::chmod(slave.c_str(), 0000), 0);
    }

    // Runs a program as `user` with the simulator's roots; output is collected in files the
    // child opens itself, as that user.
    Outcome run(const std::vector<std::string>& argv, std::vector<std::string> extra = {}) {
        // Only these variables reach the child: execve passes this list alone, so nothing of the
        // test's own environment leaks in.
        std::vector<std::string> environment = {"HIDLINK_SYSFS_ROOT=" + keyboard.sysfs().string(),
                                                "HIDLINK_DEV_ROOT=" + keyboard.dev().string(),
                                                "XDG_RUNTIME_DIR=" + runtime().string(),
                                                "HOME=" + runtime().string(),
                                                "LUMETTA_DISPLAY=headless",
                                                "LUMETTA_UDEV_RULES_PATH=" + rules().string(),
                                                "PATH=/usr/bin:/bin"};
        environment.insert(environment.end(), extra.begin(), extra.end());
        const std::string out = (runtime() / "out.txt").string();
        const std::string err = (runtime() / "err.txt").string();
        // Copies argv because execve needs mutable char pointers; args and environment must stay
        // alive until execve, since argp and envp point into them.
        std::vector<std::string> args = argv;
        std::vector<char*> argp;
        for (auto& arg : args) {
            argp.push_back(arg.data());
        }
        argp.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        const uid_t as = user;
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Identity is dropped only when it differs. Supplementary groups go first, then the
            // gid, then the uid, since after setuid the process could no longer change the others.
            // Exit codes 120, 121 and 122 tell apart failing to switch user, failing to redirect
            // output, and failing to exec.
            if (::getuid() != as &&
                (::setgroups(0, nullptr) != 0 || ::setgid(as) != 0 || ::setuid(as) != 0)) {
                ::_exit(120);
            }
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) {
                ::_exit(121);
            }
            ::execve(argp[0], argp.data(), envp.data());
            ::_exit(122);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        Outcome outcome;
        // A signal death is reported as 1000 plus the signal, e.g. SIGKILL (9) gives 1009, which
        // no normal exit status (0 to 255) can equal.
        outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        outcome.out = readFile(out);
        outcome.err = readFile(err);
        return outcome;
    }

    std::string ctl() const { return (program() / "lumetta-ctl").string(); }

    KbsimProcess keyboard;
    TempFolder work{"lumetta-access"};
    uid_t user = 0;
};

// All four pieces must appear somewhere in the text; their order is not checked.
bool namesNodeAndRule(const std::string& text, const fs::path& node) {
    return text.find(node.string()) != std::string::npos &&
           text.find("permission denied") != std::string::npos &&
           text.find("70-lumetta.rules") != std::string::npos &&
           text.find("udevadm control --reload-rules") != std::string::npos;
}

TEST_F(KeyboardAccess, ABlockedNodeIsNamedWithItsFixByEveryProgram) {
    blockCommandNode();
    // The simulator's request count taken before any program runs; comparing it at the end proves
    // that no program sent anything to the keyboard.
    const std::string requests = keyboard.values("state")["requests"];

    const Outcome info = run({ctl(), "info"});
    EXPECT_EQ(info.code, 1) << info.err;
    EXPECT_TRUE(namesNodeAndRule(info.err, commandNode())) << info.err;

    const Outcome silent = run({updater().string(), "-silent"});
    // The updater reports the blocked node with exit code 2, while lumetta-ctl uses 1.
    EXPECT_EQ(silent.code, 2) << silent.err;
    EXPECT_TRUE(namesNodeAndRule(silent.err, commandNode())) << silent.err;

    const Outcome doctor = run({ctl(), "doctor"});
    EXPECT_EQ(doctor.code, 1) << doctor.out;
    EXPECT_NE(doctor.out.find(commandNode().string() + "  04d9:0203  application  command"),
              std::string::npos)
        << doctor.out;
    EXPECT_NE(doctor.out.find("cannot be opened"), std::string::npos) << doctor.out;
    EXPECT_NE(doctor.out.find("udev rule: 70-lumetta.rules is not installed"), std::string::npos)
        << doctor.out;
    EXPECT_TRUE(namesNodeAndRule(doctor.out, commandNode())) << doctor.out;
    EXPECT_EQ(keyboard.values("state")["requests"], requests) << "nothing reached the keyboard";
}

TEST_F(KeyboardAccess, DoctorSaysWhatToDoInEachSituation) {
    // The programs' own user may use the keyboard here; the blocked case is above.
    user = ::getuid();
    // Only the file's presence is needed for doctor to report the rule as installed; its content
    // is just a comment line.
    std::ofstream(rules() / "70-lumetta.rules") << "# installed\n";
    const Outcome ready = run({ctl(), "doctor"});
    EXPECT_EQ(ready.code, 0) << ready.out;
    EXPECT_NE(ready.out.find("udev rule: " + (rules() / "70-lumetta.rules").string()),
              std::string::npos)
        << ready.out;
    EXPECT_NE(ready.out.find("configurator: not running"), std::string::npos) << ready.out;
    EXPECT_NE(ready.out.find("what to do: nothing, the keyboard is ready\n"), std::string::npos)
        << ready.out;

    {
        ::setenv("XDG_RUNTIME_DIR", runtime().c_str(), 1);
        // The lock lives only in this block. The setenv above puts it in the same runtime folder
        // that the child's XDG_RUNTIME_DIR names, so doctor sees the configurator as running and
        // exits with 4.
        const os::InstanceLock configurator =
            os::InstanceLock::acquire("Wrenfield_Lumetta_configure");
        ASSERT_TRUE(configurator.held());
        const Outcome busy = run({ctl(), "doctor"});
        EXPECT_EQ(busy.code, 4) << busy.out;
        EXPECT_NE(busy.out.find("configurator: running"), std::string::npos) << busy.out;
    }

    // The lock has been released by now, so doctor's code 3 here comes only from the missing
    // keyboard.
    keyboard.control("unplug");
    ASSERT_TRUE(keyboard.waitForPresence(false));
    const Outcome none = run({ctl(), "doctor"});
    EXPECT_EQ(none.code, 3) << none.out;
    EXPECT_NE(none.out.find("what to do: plug the keyboard in\n"), std::string::npos) << none.out;
}

} // namespace
} // namespace lumetta
