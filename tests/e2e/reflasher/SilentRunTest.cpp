// Silent runs of the staged Reflasher (with the demonstration package at the end of its file)
// against the simulated keyboard program: exit codes, what ends up in the keyboard's flash, and
// that a second run recovers the keyboard after every failure.

#include "e2e/display/ChildProcess.h"
#include "support/KbsimProcess.h"
#include "support/PollUntil.h"
#include "updater/package/FirmwarePackage.h"
#include "updater/package/ImageChecksum.h"
#include "updater/package/ImageCrc.h"
#include "updater/package/PackageBuilder.h"
#include "updater/package/PackageScramble.h"
#include "updater/package/VersionBlock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lumetta::test {
namespace {

using testing::KbsimProcess;
using testing::TempFolder;

constexpr std::uint32_t kFirmwareStart = 0x1000;
constexpr std::uint32_t kImageSize = 40 * 1024;

struct UpdaterRun {
    int exitCode = -1;
    bool timedOut = false;
    std::string output;
};

// One silent run of the updater with its own runtime folder (for its instance lock).
UpdaterRun runReflasher(const std::vector<std::string>& arguments,
                        const std::filesystem::path& hidRoot,
                        const std::filesystem::path& runtime) {
    std::vector<std::string> argv = {REFLASHER_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const ProgramResult result =
        runProgram(argv,
                   {"HIDLINK_SYSFS_ROOT=" + (hidRoot / "sys").string(),
                    "HIDLINK_DEV_ROOT=" + (hidRoot / "dev").string(),
                    "XDG_RUNTIME_DIR=" + runtime.string(), "LUMETTA_DISPLAY=headless"},
                   std::chrono::seconds(120));
    return {result.exitCode, result.timedOut, result.output};
}

// A silent run whose standard error is kept too (in the output, after standard output).
UpdaterRun runReflasherProgram(const std::string& program,
                               const std::vector<std::string>& arguments,
                               const std::filesystem::path& hidRoot,
                               const std::filesystem::path& runtime) {
    std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const ProgramResult result =
        runProgram(argv,
                   {"HIDLINK_SYSFS_ROOT=" + (hidRoot / "sys").string(),
                    "HIDLINK_DEV_ROOT=" + (hidRoot / "dev").string(),
                    "XDG_RUNTIME_DIR=" + runtime.string(), "LUMETTA_DISPLAY=headless"},
                   std::chrono::seconds(120));
    return {result.exitCode, result.timedOut, result.output};
}

// The firmware checksum of every slot of the package the build appended.
std::vector<std::uint32_t> packagedChecksums() {
    const PackageReadResult read = readFirmwarePackage(std::filesystem::path(REFLASHER_PROGRAM));
    std::vector<std::uint32_t> sums;
    if (read.status != PackageStatus::Ok) {
        return sums;
    }
    for (const auto& block : read.package.firmware) {
        sums.push_back(block.empty() ? 0 : imageChecksum(block));
    }
    return sums;
}

struct SilentCase {
    const char* name;
    std::vector<std::string> faults; // control commands before the run
    std::vector<std::string> arguments;
    int expectedExit;
    // The slot whose image the keyboard holds afterwards (US unless forced), when it was written.
    std::optional<int> writtenSlot;
    // After a failure: the faults end, the keyboard comes back, and a second run must update it.
    bool recoverAfterwards = false;
};

std::ostream& operator<<(std::ostream& out, const SilentCase& c) {
    return out << c.name;
}

class SilentRun : public ::testing::TestWithParam<SilentCase> {};

TEST_P(SilentRun, EndsWithTheExitCodeAndLeavesTheKeyboardUpdatable) {
    const SilentCase& c = GetParam();
    const auto sums = packagedChecksums();
    ASSERT_EQ(sums.size(), 9u) << "the staged Reflasher carries no package";
    KbsimProcess keyboard("us");
    ASSERT_TRUE(keyboard.running());
    TempFolder runtime("lumetta-reflasher-run");
    for (const std::string& fault : c.faults) {
        ASSERT_TRUE(keyboard.control(fault).empty()) << fault;
    }

    const UpdaterRun run = runReflasher(c.arguments, keyboard.root(), runtime.path());
    ASSERT_FALSE(run.timedOut) << c.name;
    EXPECT_EQ(run.exitCode, c.expectedExit) << c.name;
    if (c.writtenSlot) {
        ASSERT_TRUE(keyboard.waitForMode("firmware")) << c.name;
        auto state = keyboard.values("state");
        EXPECT_EQ(state["version"], "1.2.6") << c.name;
        EXPECT_EQ(keyboard.checksum(kFirmwareStart, kImageSize), sums[*c.writtenSlot]) << c.name;
    }
    if (!c.recoverAfterwards) {
        return;
    }
    keyboard.control("clear-faults");
    keyboard.control("plug");
    const UpdaterRun again = runReflasher({"-silent"}, keyboard.root(), runtime.path());
    EXPECT_EQ(again.exitCode, 0) << c.name << ": the second run did not recover the keyboard";
    ASSERT_TRUE(keyboard.waitForMode("firmware")) << c.name;
    EXPECT_EQ(keyboard.values("state")["version"], "1.2.6") << c.name;
    EXPECT_EQ(keyboard.checksum(kFirmwareStart, kImageSize), sums[0]) << c.name;
}

const SilentCase kCases[] = {
    {"update_due", {}, {"-silent"}, 0, 0},
    {"forced_layout_two_on_a_us_keyboard", {}, {"-silent", "bin:2"}, 0, 1},
    {"dropped_answers", {"drop-answers 3"}, {"-silent"}, 0, 0},
    {"wrong_pointer_once", {"wrong-pointer-once"}, {"-silent"}, 0, 0},
    {"bad_checksum_once", {"bad-checksum-once"}, {"-silent"}, 0, 0},
    {"unplugged_while_writing", {"unplug-after 300"}, {"-silent"}, 1, std::nullopt, true},
    {"bootloader_refused", {"refuse-bootloader on"}, {"-silent"}, 1, std::nullopt, true},
};

INSTANTIATE_TEST_SUITE_P(Reflasher, SilentRun, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

using Bytes = std::vector<std::uint8_t>;

// Rewrites the stored header at the end of package bytes through edit.
template <typename Edit> void editStoredHeader(Bytes& bytes, Edit edit) {
    std::array<std::uint8_t, PACKAGE_HEADER_SIZE> raw;
    std::copy(bytes.end() - PACKAGE_HEADER_SIZE, bytes.end(), raw.begin());
    unscramble(raw);
    PackageHeader header = decodePackageHeader(raw);
    edit(header);
    raw = encodePackageHeader(header);
    scramble(raw);
    std::copy(raw.begin(), raw.end(), bytes.end() - PACKAGE_HEADER_SIZE);
}

struct DamagedCase {
    const char* name;
    // Changes the plain package before it is stored; then the stored bytes.
    std::function<void(FirmwarePackage&)> plain;
    std::function<void(Bytes&)> stored;
    int expectedExit;
    const char* reason;
};

std::ostream& operator<<(std::ostream& out, const DamagedCase& c) {
    return out << c.name;
}

class DamagedPackage : public ::testing::TestWithParam<DamagedCase> {};

// The staged updater's program part with a damaged package behind it: refused with its exit code
// and a one-line reason, and the keyboard never asked to change (nothing but information reads).
// Only a flip in a package without a recorded checksum goes through, as it always did, and the
// run says in one line that it could not verify the images.
TEST_P(DamagedPackage, IsRefusedBeforeTheKeyboardIsTouched) {
    const DamagedCase& c = GetParam();
    const PackageReadResult staged = readFirmwarePackage(std::filesystem::path(REFLASHER_PROGRAM));
    ASSERT_EQ(staged.status, PackageStatus::Ok);
    std::ifstream in(REFLASHER_PROGRAM, std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    file.resize(staged.packageStart);
    FirmwarePackage package = staged.package;
    if (c.plain) {
        c.plain(package);
    }
    Bytes stored = buildPackageBytes(package);
    if (c.stored) {
        c.stored(stored);
    }
    file.insert(file.end(), stored.begin(), stored.end());
    TempFolder folder("lumetta-reflasher-damaged");
    const std::string program = (folder.path() / "Reflasher").string();
    std::ofstream(program, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);

    KbsimProcess keyboard("us");
    ASSERT_TRUE(keyboard.running());
    const UpdaterRun run =
        runReflasherProgram(program, {"-silent"}, keyboard.root(), folder.path());
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, c.expectedExit);
    EXPECT_EQ(run.output.rfind("Reflasher: ", 0), 0u) << run.output;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    if (c.expectedExit == 0) {
        ASSERT_TRUE(keyboard.waitForMode("firmware"));
        EXPECT_EQ(keyboard.values("state")["version"], "1.2.6");
        return;
    }
    for (const std::string& command : keyboard.sentCommands()) {
        EXPECT_TRUE(command == "12" || command == "10") << "sent command " << command;
    }
    EXPECT_EQ(keyboard.values("state")["mode"], "firmware");
    EXPECT_EQ(keyboard.values("state")["version"], "1.2.5");
}

void noCrc(Bytes& stored) {
    editStoredHeader(stored, [](PackageHeader& h) {
        for (auto& image : h.Images) {
            storeImageCrc(image, 0);
        }
    });
}

const DamagedCase kDamaged[] = {
    {"flipped_image_byte", nullptr, [](Bytes& b) { b[100] ^= 0x04; }, 3,
     "slot 0 does not match its checksum"},
    // Packages made elsewhere record no checksum; such a flip cannot be seen and is flashed,
    // and the run says so.
    {"flipped_image_byte_without_checksum", nullptr,
     [](Bytes& b) {
         noCrc(b);
         b[100] ^= 0x04;
     },
     0, "the images of slots 0, 1, 2 carry no checksum and could not be verified"},
    // Packages with a correct checksum that still cannot be what they claim.
    {"slot_version_disagrees_with_its_block",
     [](FirmwarePackage& p) {
         p.header.Images[0].VersionBuild = 7;
         p.version[0] = buildVersionBlock(u"V1.0", 1, 0, 0);
     },
     nullptr, 3, "slot 0 says version 1.2.7 but its version block says 1.0.0"},
    {"two_slots_for_one_layout", [](FirmwarePackage& p) { p.header.Images[1].LayoutId = 1; },
     nullptr, 3, "slots 0 and 1 are both for layout 1"},
    {"image_of_4_bytes", [](FirmwarePackage& p) { p.firmware[0].resize(4); }, nullptr, 3,
     "the image of slot 0 has 4 bytes (at least 8 needed)"},
    {"cut_at_the_start", nullptr, [](Bytes& b) { b.erase(b.begin(), b.begin() + 100); }, 3,
     "cut short at its start"},
    {"short_version_block", [](FirmwarePackage& p) { p.version[0].resize(100); }, nullptr, 3,
     "the version block of slot 0 has 100 bytes"},
    {"block_size_0", [](FirmwarePackage& p) { p.header.BlockSize = 0; }, nullptr, 3,
     "block size is 0"},
    {"block_size_61", [](FirmwarePackage& p) { p.header.BlockSize = 61; }, nullptr, 3,
     "block size is 61"},
    {"image_larger_than_the_flash",
     [](FirmwarePackage& p) { p.firmware[0].resize(61440 + 4, 0x5A); }, nullptr, 3,
     "is larger than the keyboard's firmware area (61440 bytes)"},
    {"another_model", [](FirmwarePackage& p) { p.header.ModelId[0] = 'X'; }, nullptr, 3,
     "differs from the firmware package's \"XUMETTA-SIM-0001\""},
};

INSTANTIATE_TEST_SUITE_P(Reflasher, DamagedPackage, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs that need a keyboard already updated, or none at all.
TEST(SilentRunSequence, NotNewerEndsWithFourAndForceFlashesAgain) {
    KbsimProcess keyboard("us");
    ASSERT_TRUE(keyboard.running());
    TempFolder runtime("lumetta-reflasher-run");
    ASSERT_EQ(runReflasher({"-silent"}, keyboard.root(), runtime.path()).exitCode, 0);
    ASSERT_TRUE(keyboard.waitForMode("firmware"));
    const auto requestsBefore = keyboard.values("state")["requests"];
    EXPECT_EQ(runReflasher({"-silent"}, keyboard.root(), runtime.path()).exitCode, 4);
    EXPECT_EQ(keyboard.values("state")["mode"], "firmware") << "a current keyboard was restarted";
    EXPECT_EQ(runReflasher({"-Silent", "-FORCE"}, keyboard.root(), runtime.path()).exitCode, 0);
    ASSERT_TRUE(keyboard.waitForMode("firmware"));
    EXPECT_NE(keyboard.values("state")["requests"], requestsBefore);
}

TEST(SilentRunSequence, NoKeyboardEndsWithTwo) {
    TempFolder root("lumetta-reflasher-empty");
    std::filesystem::create_directories(root.path() / "sys" / "class" / "hidraw");
    std::filesystem::create_directories(root.path() / "dev");
    EXPECT_EQ(runReflasher({"-silent"}, root.path(), root.path()).exitCode, 2);
}

TEST(SilentRunSequence, ASecondCopyEndsAtOnceWithoutUpdating) {
    TempFolder runtime("lumetta-reflasher-run");
    TempFolder root("lumetta-reflasher-empty");
    std::filesystem::create_directories(root.path() / "sys" / "class" / "hidraw");
    std::filesystem::create_directories(root.path() / "dev");
    std::string error;
    // A windowed copy waits for a keyboard that never comes, holding the lock.
    auto first = ChildProcess::start({REFLASHER_PROGRAM},
                                     {"HIDLINK_SYSFS_ROOT=" + (root.path() / "sys").string(),
                                      "HIDLINK_DEV_ROOT=" + (root.path() / "dev").string(),
                                      "XDG_RUNTIME_DIR=" + runtime.path().string(),
                                      "LUMETTA_DISPLAY=headless"},
                                     error);
    ASSERT_TRUE(first) << error;
    // Held, not merely created: a lock we can take ourselves is not held yet.
    const auto lockFile = runtime.path() / "Lumetta_Reflasher.lock";
    ASSERT_TRUE(testing::pollUntil([&] {
        const int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return held;
    })) << "the first copy never took its lock";
    EXPECT_EQ(runReflasher({"-silent"}, root.path(), runtime.path()).exitCode, 1);
    first->stop();
}

TEST(SilentRunSequence, HelpGoesToStandardOutput) {
    TempFolder runtime("lumetta-reflasher-run");
    for (const std::string word : {"/?", "-h", "--help"}) {
        const UpdaterRun run = runReflasher({word}, runtime.path(), runtime.path());
        EXPECT_EQ(run.exitCode, 0) << word;
        EXPECT_NE(run.output.find("-silent  \t:don't show ui and auto to update fw"),
                  std::string::npos)
            << word << ": " << run.output;
    }
}

// Where no desktop display can be opened and none was named, the windowed updater says so and
// ends instead of waiting invisibly.
TEST(SilentRunSequence, TheWindowedUpdaterWithoutADisplayEndsWithItsMessage) {
    TempFolder runtime("lumetta-reflasher-run");
    const ProgramResult run =
        runProgram({"/bin/sh", "-c", "exec \"$0\" 2>&1", REFLASHER_PROGRAM},
                   {"LUMETTA_DISPLAY=", "DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11",
                    "XDG_RUNTIME_DIR=" + runtime.path().string(),
                    "HIDLINK_SYSFS_ROOT=" + (runtime.path() / "sys").string(),
                    "HIDLINK_DEV_ROOT=" + (runtime.path() / "dev").string()},
                   std::chrono::seconds(60));
    ASSERT_FALSE(run.timedOut) << "the updater waited without a window";
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output.rfind("Reflasher: cannot show its window: ", 0), 0u) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
}

} // namespace
} // namespace lumetta::test
