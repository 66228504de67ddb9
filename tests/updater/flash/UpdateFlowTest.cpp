// The update end to end against the simulated keyboard program through a temporary root (real
// pseudo-terminals, inotify and threads): the flow as the updater's dialog drives it, with a
// package made by fwpack.

#include "updater/flash/UpdateFlow.h"
#include "TestPackage.h"
#include "device/channel/HidlinkApi.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Window.h"
#include "support/KbsimProcess.h"
#include "updater/flash/UpdaterMessages.h"
#include "updater/package/ImageChecksum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

namespace lumetta::flash::test {
namespace {

using std::chrono::milliseconds;

// The dialog's part, without windows: passes messages to the flow and keeps what it was shown.
class DialogStandIn : public core::Window, public UpdaterView {
public:
    // The flow is released before the window is destroyed, so the flow, which was given this
    // window's handle, is gone before that handle is.
    ~DialogStandIn() override {
        flow.reset();
        destroy();
    }

    // Every call is appended, so tests can check the last state and whether a busy state was seen
    // on the way.
    void setControls(bool busy, bool ready) override { controls.push_back({busy, ready}); }
    // Positions are kept in order. onProgress lets a test act at a chosen position, such as
    // injecting a fault partway through the flash.
    void setProgress(int position) override {
        progress.push_back(position);
        if (onProgress) {
            onProgress(position);
        }
    }
    void setKeyboardVersionText(const std::u16string& text) override { versionText = text; }
    void setImageName(const std::u16string& name) override { imageName = name; }
    void showRefused() override { ++refused; }
    void show(const UserMessage& message) override { messages.push_back(message); }

    // A run counts as ended on an exit request, a result timer, a refusal or any shown message;
    // Updater::run polls this.
    bool ended() const { return exitCode || resultTimer || refused > 0 || !messages.empty(); }

    std::unique_ptr<UpdateFlow> flow;
    std::function<void(int)> onProgress;
    std::vector<std::pair<bool, bool>> controls;
    std::vector<int> progress;
    std::u16string versionText;
    std::u16string imageName;
    int refused = 0;
    std::vector<UserMessage> messages;
    std::optional<int> exitCode;
    std::optional<core::TimerId> resultTimer;

protected:
    core::LResult handleMessage(core::MessageId id, core::WParam wParam,
                                core::LParam lParam) override {
        // The flow sees each message first, and only what it does not take is recorded here.
        if (flow && flow->handleMessage(id, wParam, lParam)) {
            return 0;
        }
        if (id == WM_UPDATER_EXIT) {
            exitCode = static_cast<int>(wParam);
        } else if (id == core::msg::Timer &&
                   (wParam == TIMER_UPDATE_SUCCEEDED || wParam == TIMER_UPDATE_FAILED)) {
            killTimer(wParam);
            resultTimer = wParam;
        }
        return 0;
    }
};

// Retries and settling without the long pauses: a run of retries takes a moment, not minutes.
FlashTiming quickTiming() {
    FlashTiming timing;
    // Each pause the flow asks for lasts a fiftieth of its span, so 1000 ms becomes 20 ms. Settle
    // and bootloader patience are set directly instead.
    timing.sleep = [](milliseconds span) { std::this_thread::sleep_for(span / 50); };
    timing.settle = milliseconds(100);
    timing.bootloaderPatience = milliseconds(1500);
    return timing;
}

enum class Outcome {
    Exit0,
    Exit1,
    Exit3,
    Exit4,
    SucceededWindow,
    FailedWindow,
    RefusedWindow,
    None
};

std::ostream& operator<<(std::ostream& out, Outcome outcome) {
    // The names follow the enum order, because the outcome's value indexes this array.
    const char* names[] = {"exit 0",         "exit 1",         "exit 3",         "exit 4",
                           "success window", "failure window", "refused window", "nothing"};
    return out << names[static_cast<int>(outcome)];
}

Outcome outcomeOf(const DialogStandIn& dialog) {
    // An exit code wins over a result timer, which wins over a refusal. Exit codes other than 0,
    // 1, 3 and 4 map to None.
    if (dialog.exitCode) {
        switch (*dialog.exitCode) {
        case 0:
            return Outcome::Exit0;
        case 1:
            return Outcome::Exit1;
        case 3:
            return Outcome::Exit3;
        case 4:
            return Outcome::Exit4;
        default:
            return Outcome::None;
        }
    }
    if (dialog.resultTimer) {
        return *dialog.resultTimer == TIMER_UPDATE_SUCCEEDED ? Outcome::SucceededWindow
                                                             : Outcome::FailedWindow;
    }
    return dialog.refused > 0 ? Outcome::RefusedWindow : Outcome::None;
}

// One run of the updater as started by the configurator ("true"), or silently.
struct Updater {
    Updater(const testing::KbsimProcess& keyboard, const FirmwarePackage& package, bool silent,
            int forcedImage = NO_FORCED_IMAGE) {
        keyboard.exportRoots();
        dialog.flow = std::make_unique<UpdateFlow>(linkedHidlinkApi(), package, dialog,
                                                   dialog.handle(), quickTiming());
        // Debug text is discarded, while reason text is collected in `reasons` for the silent
        // refusal checks.
        dialog.flow->setDebugOutput([](std::string_view) {});
        dialog.flow->setReasonOutput([this](std::string_view text) { reasons += text; });
        UpdaterState& state = dialog.flow->state();
        state.Silent = silent;
        // AutoStart is set as the configurator's "true" argument would set it; Silent then chooses
        // between exit codes and windows.
        state.AutoStart = true;
        state.ForcedImage = forcedImage;
        // When open fails, found stays false and run returns the outcome at once, without pumping.
        found = dialog.flow->open();
    }

    Outcome run(std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto giveUp = std::chrono::steady_clock::now() + limit;
        // Pumps one message at a time and sleeps 1 ms only when none is waiting. On timeout, the
        // outcome is whatever had been recorded, which may be None.
        while (found && !dialog.ended() && std::chrono::steady_clock::now() < giveUp) {
            if (!core::EventLoop::pumpOne()) {
                std::this_thread::sleep_for(milliseconds(1));
            }
        }
        return outcomeOf(dialog);
    }

    DialogStandIn dialog;
    bool found = false;
    // What a silent run said on its way out (written on the flashing thread only after the
    // flash, which these tests read once the run has ended).
    std::string reasons;
};

class UpdateFlowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Both packages are built once for the suite: demo_ with 40 KiB images and small_ with
        // 4096-byte images. small_ is not built if demo_ fails, and the error is kept so that each
        // test fails in SetUp with it.
        std::string error;
        PackageOptions small;
        small.imageSize = 4096;
        if (!makeTestPackage({}, demo_, error) || !makeTestPackage(small, small_, error)) {
            packageError_ = error;
        }
    }
    void SetUp() override { ASSERT_TRUE(packageError_.empty()) << packageError_; }

    // The keyboard holds the slot's image and reports the package's version.
    static void expectFlashedWith(const testing::KbsimProcess& keyboard,
                                  const FirmwarePackage& package, int slot) {
        ASSERT_TRUE(keyboard.waitForMode("firmware"));
        auto state = keyboard.values("state");
        EXPECT_EQ(state["version"], "1.2.6");
        EXPECT_EQ(state["version-text"], "V1.2 build 6");
        // The slot's image is read back from 0x1000 over its own length and compared by checksum.
        const auto& image = package.firmware[static_cast<std::size_t>(slot)];
        EXPECT_EQ(keyboard.checksum(0x1000, static_cast<std::uint32_t>(image.size())),
                  imageChecksum(image));
    }

    static inline FirmwarePackage demo_;
    static inline FirmwarePackage small_;
    static inline std::string packageError_;
};

TEST_F(UpdateFlowTest, AnUpdateThatIsDueFlashesTheDemonstrationImage) {
    testing::KbsimProcess keyboard;
    ASSERT_TRUE(keyboard.running());
    // The factory content is checked first, so a match afterwards shows that the flash wrote it.
    const auto before = keyboard.checksum(0x1000, DEMO_IMAGE_SIZE);
    ASSERT_NE(before, imageChecksum(demo_.firmware[0]))
        << "the image must differ from the factory's";

    // Not silent, so success ends in the success timer rather than in an exit code.
    Updater updater(keyboard, demo_, false);
    ASSERT_TRUE(updater.found);
    EXPECT_EQ(updater.run(), Outcome::SucceededWindow);

    const DialogStandIn& dialog = updater.dialog;
    EXPECT_EQ(dialog.imageName, u"US");
    ASSERT_FALSE(dialog.progress.empty());
    EXPECT_EQ(dialog.progress.back(), 100);
    // Searches backward for the last 0, where the flash itself starts; from there on, the values
    // must not fall. For example, 0, 12, 40, 100 passes, while 0, 40, 12 fails.
    const auto flashStart = std::find(dialog.progress.rbegin(), dialog.progress.rend(), 0);
    EXPECT_TRUE(std::is_sorted(flashStart.base() - 1, dialog.progress.end()))
        << "progress only moves forward while flashing";
    EXPECT_GT(dialog.progress.size(), 50u);
    ASSERT_FALSE(dialog.controls.empty());
    // The final controls are busy false and ready false, and a busy state with ready false must
    // have appeared on the way.
    EXPECT_EQ(dialog.controls.back(), (std::pair<bool, bool>{false, false}))
        << "close enabled, update buttons off after a restart into the firmware";
    EXPECT_TRUE(std::find(dialog.controls.begin(), dialog.controls.end(),
                          std::pair<bool, bool>{true, false}) != dialog.controls.end());
    ASSERT_TRUE(updater.dialog.flow->lastFlash());
    EXPECT_TRUE(updater.dialog.flow->lastFlash()->succeeded);
    expectFlashedWith(keyboard, demo_, 0);
}

// fault is a control command sent to the simulated keyboard. modeAfter and versionAfter describe
// the keyboard once the faults are cleared; a null versionAfter means it must report no valid
// version.
struct FaultCase {
    const char* name;
    const char* fault;
    int atProgress; // -1: before the updater starts
    bool silent;
    Outcome first;
    const char* modeAfter;
    const char* versionAfter;
    Outcome second; // a silent run after the faults were cleared
};

TEST_F(UpdateFlowTest, FaultsEndAsTheyShouldAndASecondRunRecovers) {
    // Where the first run left 1.2.6 installed, the second silent run ends with exit 4; where it
    // left 1.2.5 or no valid version, it flashes and ends with exit 0. Dropped answers, a wrong
    // pointer and a bad checksum are all recovered within the first run.
    const FaultCase cases[] = {
        {"dropped answers while writing", "drop-answers 2", 30, true, Outcome::Exit0, "firmware",
         "1.2.6", Outcome::Exit4},
        {"wrong pointer once", "wrong-pointer-once", 30, false, Outcome::SucceededWindow,
         "firmware", "1.2.6", Outcome::Exit4},
        {"bad checksum once", "bad-checksum-once", -1, true, Outcome::Exit0, "firmware", "1.2.6",
         Outcome::Exit4},
        {"unplugged while writing", "unplug-after 20", 30, true, Outcome::Exit1, "bootloader",
         nullptr, Outcome::Exit0},
        {"unplugged while writing, window", "unplug-after 20", 30, false, Outcome::FailedWindow,
         "bootloader", nullptr, Outcome::Exit0},
        {"bootloader refused", "refuse-bootloader on", -1, true, Outcome::Exit1, "firmware",
         "1.2.5", Outcome::Exit0},
        {"bootloader refused, window", "refuse-bootloader on", -1, false, Outcome::RefusedWindow,
         "firmware", "1.2.5", Outcome::Exit0},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing::KbsimProcess keyboard;
        ASSERT_TRUE(keyboard.running());
        // A fault with atProgress -1 is set before the updater starts. The others are sent from
        // onProgress, once, when progress first reaches atProgress.
        if (c.atProgress < 0) {
            ASSERT_TRUE(keyboard.control(c.fault).empty());
        }
        {
            // The block ends this Updater, destroying its flow and window, before the faults are
            // cleared and the second run starts.
            Updater updater(keyboard, small_, c.silent);
            bool injected = c.atProgress < 0;
            updater.dialog.onProgress = [&](int position) {
                if (!injected && position >= c.atProgress) {
                    injected = true;
                    EXPECT_TRUE(keyboard.control(c.fault).empty());
                }
            };
            ASSERT_TRUE(updater.found);
            EXPECT_EQ(updater.run(), c.first);
            // Proves that the fault was actually sent during the run.
            EXPECT_TRUE(injected);
        }
        // Clearing the faults and plugging back in undoes an unplug fault; the test then waits for
        // the mode the first run should have left.
        ASSERT_TRUE(keyboard.control("clear-faults").empty());
        ASSERT_TRUE(keyboard.control("plug").empty());
        ASSERT_TRUE(keyboard.waitForMode(c.modeAfter));
        if (c.versionAfter) {
            EXPECT_EQ(keyboard.values("state")["version"], c.versionAfter);
        } else {
            EXPECT_EQ(keyboard.values("state")["version-valid"], "0");
        }

        // The second run is always silent, and afterwards the keyboard must hold slot 0's image in
        // every case.
        Updater again(keyboard, small_, true);
        ASSERT_TRUE(again.found);
        EXPECT_EQ(again.run(), c.second);
        expectFlashedWith(keyboard, small_, 0);
    }
}

struct InfoCase {
    const char* name;
    const FirmwarePackage* package;
    int forcedImage;
    int selected;
    std::u16string shownName;
};

TEST_F(UpdateFlowTest, GetInfoReadsTheKeyboardAndChoosesTheImage) {
    FirmwarePackage otherModel = small_;
    // The ID is zeroed first, so no byte of the old model ID remains after the copy.
    otherModel.header.ModelId.fill(0);
    std::string model = "OTHER-MODEL-0002";
    std::copy(model.begin(), model.end(), otherModel.header.ModelId.begin());
    // forcedImage counts from 1, so 2 selects slot 1 (EU). Slot 5 gives SELECT_LAYOUT_ERROR and
    // another model gives SELECT_HARDWARE_MISMATCH; in both failures the shown name stays the
    // keyboard's own US.
    const InfoCase cases[] = {
        {"layout of the keyboard", &small_, NO_FORCED_IMAGE, 0, u"US"},
        {"forced second image", &small_, 2, 1, u"EU"},
        {"forced empty slot", &small_, 5, SELECT_LAYOUT_ERROR, u"US"},
        {"another model", &otherModel, NO_FORCED_IMAGE, SELECT_HARDWARE_MISMATCH, u"US"},
    };
    testing::KbsimProcess keyboard;
    ASSERT_TRUE(keyboard.running());
    keyboard.exportRoots();
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh channel is opened for each case, on the application ids 0x04D9 and 0x0203 that
        // the package manifest names.
        CUSBDriver channel(linkedHidlinkApi());
        channel.setDebugOutput({});
        channel.SetActive();
        ASSERT_TRUE(channel.Open(0x04D9, 0x0203));
        UpdaterState state;
        state.ForcedImage = c.forcedImage;
        const auto display =
            GetInfo(channel, c.package->header, state, [](milliseconds) { FAIL(); });
        ASSERT_TRUE(display);
        EXPECT_EQ(state.SelectedImage, c.selected);
        EXPECT_EQ(display->imageName, c.shownName);
        EXPECT_EQ(display->versionText, u"V1.2 build 5");
        const KeyboardVersion version = applicationVersion(state.AppInfo);
        EXPECT_EQ(version.major, 1);
        EXPECT_EQ(version.minor, 2);
        EXPECT_EQ(version.build, 5u);
        // Bytes 4 to 19 of FirmwareInfo carry the keyboard's model ID, which stays the simulator's
        // own even when the package names another model.
        EXPECT_EQ(std::string(state.FirmwareInfo.begin() + 4, state.FirmwareInfo.begin() + 20),
                  "LUMETTA-SIM-0001");
    }
}

TEST_F(UpdateFlowTest, AKeyboardOfAnotherModelIsNeverSentAnything) {
    FirmwarePackage otherModel = small_;
    const std::string model = "OTHER-MODEL-0002";
    // No zero fill here: the copy overwrites only the first model.size() bytes of ModelId.
    std::copy(model.begin(), model.end(), otherModel.header.ModelId.begin());
    testing::KbsimProcess keyboard;
    ASSERT_TRUE(keyboard.running());
    {
        Updater updater(keyboard, otherModel, false);
        ASSERT_TRUE(updater.found);
        // A model mismatch ends with no exit code, timer or refusal, but with one error message,
        // and the flow is not left waiting for a bootloader.
        EXPECT_EQ(updater.run(), Outcome::None);
        ASSERT_EQ(updater.dialog.messages.size(), 1u);
        EXPECT_EQ(updater.dialog.messages[0],
                  (UserMessage{"HW Setup Error!", "Error", MessageIcon::Error}));
        EXPECT_FALSE(updater.dialog.flow->waitingForBootloader());
    }
    auto state = keyboard.values("state");
    EXPECT_EQ(state["mode"], "firmware");
    EXPECT_EQ(state["version"], "1.2.5");
    const std::vector<std::string> commands = keyboard.sentCommands();
    EXPECT_FALSE(commands.empty());
    // Only commands 12 and 10 may reach the keyboard, and it keeps version 1.2.5 in firmware mode,
    // so nothing was written.
    for (const std::string& command : commands) {
        EXPECT_TRUE(command == "12" || command == "10") << "sent command " << command;
    }
}

struct RefusalCase {
    const char* name;
    std::function<void(FirmwarePackage&)> damage;
    const char* reason;
};

// Whatever the package gets wrong for this keyboard is refused before the keyboard is asked to
// restart into its bootloader: exit 3 with the reason when silent, a message otherwise.
TEST_F(UpdateFlowTest, PackagesThatCannotFitTheKeyboardAreRefusedBeforeItIsTouched) {
    // 61444 bytes is 4 more than the 61440-byte firmware area, and 119 bytes is one short of the
    // 120-byte version block.
    const RefusalCase cases[] = {
        {"block size 0", [](FirmwarePackage& p) { p.header.BlockSize = 0; },
         "its block size is 0 (1 to 60 allowed)"},
        {"block size 61", [](FirmwarePackage& p) { p.header.BlockSize = 61; },
         "its block size is 61 (1 to 60 allowed)"},
        {"short version block", [](FirmwarePackage& p) { p.version[0].resize(119); },
         "the version block of slot 0 has 119 bytes (at least 120 needed)"},
        {"image larger than the flash",
         [](FirmwarePackage& p) { p.firmware[0] = testImage(61444, 1); },
         "image of slot 0 (61444 bytes) is larger than the keyboard's firmware area (61440 "
         "bytes)"},
    };
    for (const RefusalCase& c : cases) {
        // Each damage is tried both silent and windowed, each time against a fresh keyboard.
        for (const bool silent : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (silent ? ", silent" : ", window"));
            FirmwarePackage package = small_;
            c.damage(package);
            testing::KbsimProcess keyboard;
            ASSERT_TRUE(keyboard.running());
            Updater updater(keyboard, package, silent);
            ASSERT_TRUE(updater.found);
            const Outcome outcome = updater.run();
            if (silent) {
                EXPECT_EQ(outcome, Outcome::Exit3);
                // A silent refusal exits with 3 and writes a single line starting with "Reflasher:
                // " that contains the reason and exactly one newline.
                EXPECT_EQ(updater.reasons.find("Reflasher: "), 0u) << updater.reasons;
                EXPECT_NE(updater.reasons.find(c.reason), std::string::npos) << updater.reasons;
                EXPECT_EQ(std::count(updater.reasons.begin(), updater.reasons.end(), '\n'), 1);
            } else {
                // A windowed refusal records no outcome, only one message with the caption Error.
                EXPECT_EQ(outcome, Outcome::None);
                ASSERT_EQ(updater.dialog.messages.size(), 1u);
                EXPECT_NE(updater.dialog.messages[0].text.find(c.reason), std::string::npos)
                    << updater.dialog.messages[0].text;
                EXPECT_EQ(updater.dialog.messages[0].caption, "Error");
            }
            // Only commands 12 and 10 were sent and the keyboard stays in firmware mode, so the
            // package was refused before the keyboard was touched.
            for (const std::string& command : keyboard.sentCommands()) {
                EXPECT_TRUE(command == "12" || command == "10") << "sent command " << command;
            }
            EXPECT_EQ(keyboard.values("state")["mode"], "firmware");
        }
    }
}

} // namespace
} // namespace lumetta::flash::test
