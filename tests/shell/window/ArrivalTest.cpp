// A keyboard arriving at the configurator on each layout, with profile files on disk that differ
// from what the keyboard holds: the simulator's report log and its profiles are the witnesses.
#include "MainWindowSetUp.h"
#include "UiHarness.h"
#include "support/KbsimProcess.h"

#include "device/channel/HidlinkApi.h"
#include "lighting/model/LayerDefaults.h"
#include "profiles/ProfileFiles.h"
#include "shell/window/CConfigDlg.h"
#include "skin/files/SkinStore.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <string>

namespace lumetta {
namespace {

namespace fs = std::filesystem;
using testing::KbsimProcess;
using testing::TempFolder;
using Profile = std::map<std::string, std::string>;

using test::waitFor;

// Command and sub-command ("51/2c") of every report the host wrote, in order.
std::vector<std::string> sentCommands(const KbsimProcess& keyboard) {
    // A log line counts only if " out " is followed by at least four characters (5 + 4 = 9). In "x
    // out 512c00", the slices at+5 and at+7 give "51" and "2c", which are joined as "51/2c".
    std::vector<std::string> sent;
    std::ifstream log(keyboard.logPath());
    for (std::string line; std::getline(log, line);) {
        const auto at = line.find(" out ");
        if (at != std::string::npos && line.size() >= at + 9) {
            sent.push_back(line.substr(at + 5, 2) + "/" + line.substr(at + 7, 2));
        }
    }
    return sent;
}

// Profiles on disk that share nothing with the simulator's: named, red static, painted key
// memories, every key on a blue static layer, and the page showing `shown`.
ProfileStore diskProfiles(EffectCode shown) {
    ProfileStore disk{};
    resetProfileStore(disk, true);
    for (int p = 0; p < PROFILE_COUNT; ++p) {
        ProfileRecord& record = disk.profiles[p];
        // Gives the names "Disk 0" to "Disk 5", one digit per profile.
        const std::u16string name = u"Disk " + std::u16string(1, char16_t(u'0' + p));
        std::copy(name.begin(), name.end(), record.name);
        // Both fields are set, so the page opens on `shown` no matter which one the window reads.
        record.shownEffect = record.activeEffect = shown;
        LayerRecord& base = record.baseLayer;
        const EffectCode list[] = {EffectCode::STATIC, EffectCode::MULTILAYER, EffectCode::OFF};
        std::copy(std::begin(list), std::end(list), base.effectList);
        base.staticParams.color = 0x000000FF;
        for (CustomParams* memory : {&base.custom1, &base.custom2}) {
            // Both custom memories are marked CUSTOM and filled, so they differ from what the
            // keyboard holds.
            memory->presetKind = PresetKind::CUSTOM;
            std::fill(std::begin(memory->keyColor), std::end(memory->keyColor), 0x0000FF00);
        }
        LayerRecord& multi = record.multiLayer;
        multi.effectList[0] = EffectCode::STATIC;
        multi.effectList[1] = EffectCode::OFF;
        multi.staticParams.color = 0x00FF0000;
        // Every key of the multilayer gets STATIC.
        for (int key = 0; key < MAX_KEYS; ++key) {
            setKeyEffectCode(multi, key, EffectCode::STATIC);
        }
    }
    return disk;
}

TEST(Arrival, OnEveryLayoutOnlyReadsComeBeforeTheSetUpAndLoadingChangesNoProfile) {
    // Loads the process-wide skin once, before any window is made.
    SkinStore::Process().Load(LUMETTA_STAGE_DIR, "1366x768/");
    // Each press of the profile key moves the keyboard one profile on from 0. The "eu" row with 4
    // therefore presses four times before the window starts.
    const struct Row {
        const char* layout;
        EffectCode shown; // what the files make the LED page show before the keyboard is read
        int keyboardProfile;
    } rows[] = {
        {"us", EffectCode::STATIC, 0},     {"eu", EffectCode::CUSTOMIZE, 0},
        {"jp", EffectCode::MULTILAYER, 0}, {"eu", EffectCode::STATIC, 4},
        {"jp", EffectCode::STATIC, 5},     {"us", EffectCode::STATIC, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.layout) + " showing " + std::to_string(toInt(row.shown)) +
                     " on profile " + std::to_string(row.keyboardProfile));
        test::UiHarness h{{1400, 900}};
        TempFolder work{"lumetta-arrival"};
        KbsimProcess keyboard(row.layout);
        ASSERT_TRUE(keyboard.running());
        keyboard.exportRoots();
        for (int p = 0; p < row.keyboardProfile; ++p) {
            keyboard.control("press-profile-key");
        }
        // A snapshot of the simulator's profiles after the presses. It is the witness that loading
        // wrote nothing.
        std::array<Profile, PROFILE_COUNT> before;
        for (int p = 0; p < PROFILE_COUNT; ++p) {
            before[p] = keyboard.values("profile " + std::to_string(p));
        }
        RecordingMessageSink packageMessages;
        const CConfigDlg::Settings settings =
            test::mainWindowSettings(work.path(), packageMessages);
        // Saved before the window exists, so these are the files it finds at start.
        ASSERT_TRUE(saveProfileStore(settings.profileBase, diskProfiles(row.shown)));

        auto window = std::make_unique<CConfigDlg>(linkedHidlinkApi(), settings);
        window->create(nullptr);
        window->show();
        ASSERT_TRUE(waitFor(h, [&] { return test::windowIdle(*window); }));
        // After idle, 200 ms more lets timer-driven work also reach the report log.
        h.advance(std::chrono::milliseconds(200));

        const std::vector<std::string> sent = sentCommands(keyboard);
        // "40/20" marks the set-up. Per the test's name, the "12/" and "52/" commands allowed
        // before it are the reads.
        const auto setUp = std::find(sent.begin(), sent.end(), "40/20");
        ASSERT_NE(setUp, sent.end());
        for (auto c = sent.begin(); c != setUp; ++c) {
            EXPECT_TRUE(c->starts_with("12/") || c->starts_with("52/"))
                << *c << " before the set-up";
        }
        // Even though the disk files differ, every profile on the keyboard must be exactly as it
        // was before.
        for (int p = 0; p < PROFILE_COUNT; ++p) {
            EXPECT_EQ(keyboard.values("profile " + std::to_string(p)), before[p])
                << "profile " << p;
        }
        // The native window is destroyed while this row's harness and simulator still exist.
        window->destroyWindow();
    }
}

} // namespace
} // namespace lumetta
