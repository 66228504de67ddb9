#include "shell/session/DeviceSession.h"

#include "InProcessKeyboard.h"
#include "ScriptedCatalogue.h"
#include "TestKeyMaps.h"
#include "TestRecords.h"
#include "kbsim/FactoryContent.h"
#include "lighting/model/LayerDefaults.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Window.h"

#include <gtest/gtest.h>

#include <optional>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace lumetta {
namespace {

using testing::InProcessKeyboard;
using testing::ScriptedCatalogue;

std::string commandName(const CommandReport& r) {
    char text[16];
    std::snprintf(text, sizeof text, "%02x/%02x", r.Command, r.SubCommand);
    return text;
}

std::vector<std::string> commandNames(const std::vector<CommandReport>& requests) {
    std::vector<std::string> names;
    for (const CommandReport& r : requests) {
        names.push_back(commandName(r));
    }
    return names;
}

class DeviceSessionTest : public ::testing::Test {
protected:
    DeviceSessionTest() {
        resetProfileStore(store, true, keyMap());
        saved = store;
    }

    DeviceSession makeSession(CommandCatalogue& channel) {
        SessionHooks hooks;
        hooks.progress = [this](int percent) { shown.push_back(percent); };
        hooks.dispatchPending = [this] { ++dispatched; };
        hooks.showProfile = [this](int p) { shownProfiles.push_back(p); };
        hooks.log = [this](std::string_view text) { log.emplace_back(text); };
        return DeviceSession(channel, store, saved, hooks, keyMap());
    }

    testing::ScopedKeyMap scopedMap{testing::identityKeyMap()};
    InProcessKeyboard keyboard;
    ProfileStore store{};
    ProfileStore saved{};
    std::vector<int> shown;
    std::vector<int> shownProfiles;
    std::vector<std::string> log;
    int dispatched = 0;
};

TEST_F(DeviceSessionTest, ArrivalSetsTheKeyboardUp) {
    keyboard.state.currentProfile = 3;
    keyboard.dropAnswers = 0;
    DeviceSession session = makeSession(keyboard);
    EXPECT_EQ(session.setUpArrival(), 0);
    EXPECT_EQ(commandNames(keyboard.requests),
              (std::vector<std::string>{"40/20", "42/00", "40/63", "41/01"}));
    const CommandReport& events = keyboard.requests[1];
    EXPECT_EQ(std::vector<int>(events.Data, events.Data + 6), (std::vector<int>{1, 0, 0, 1, 1, 0}));
    EXPECT_EQ(keyboard.NameLength(), 32);
    EXPECT_TRUE(session.busy());
    EXPECT_EQ(session.deviceProfile(), 3);
    EXPECT_EQ(keyboard.engine.mode(), 1);
}

TEST_F(DeviceSessionTest, ArrivalTriesTheStatusUpToFiveTimes) {
    ScriptedCatalogue catalogue;
    catalogue.answer = [](CommandReport& r) { return r.Command == 0x40 && r.SubCommand == 0x63; };
    DeviceSession session = makeSession(catalogue);
    EXPECT_EQ(session.setUpArrival(), 1);
    EXPECT_EQ(commandNames(catalogue.requests),
              (std::vector<std::string>{"40/20", "42/00", "40/63", "40/63", "40/63", "40/63",
                                        "40/63", "41/01"}));
    EXPECT_EQ(session.deviceProfile(), -1);
}

TEST_F(DeviceSessionTest, ReadingTheFactoryKeyboardFillsEveryProfile) {
    keyboard.state.currentProfile = 4;
    DeviceSession session = makeSession(keyboard);
    session.setUpArrival();
    std::array<std::uint8_t, 6> selectedBefore;
    for (int p = 0; p < 6; ++p) {
        selectedBefore[p] = keyboard.state.profiles[p].selectedEffect[0];
    }
    EXPECT_EQ(session.readProfilesFromKeyboard(DeviceSession::ALL_PROFILES), 0);

    EXPECT_EQ(store.currentProfile, 4);
    EXPECT_EQ(session.deviceProfile(), 4);
    const ProfileRecord& p0 = store.profiles[0];
    EXPECT_EQ(p0.activeEffect, EffectCode::COLOR_WAVE);
    EXPECT_EQ(p0.shownEffect, EffectCode::COLOR_WAVE);
    EXPECT_EQ(p0.baseLayer.effectList[0], EffectCode::COLOR_WAVE);
    EXPECT_EQ(p0.baseLayer.effectList[1], EffectCode::BREATH);
    EXPECT_EQ(p0.baseLayer.effectList[2], EffectCode::STATIC);
    EXPECT_EQ(p0.baseLayer.effectList[3], EffectCode::NONE);
    EXPECT_EQ(p0.baseLayer.waveParams.speed, 2);
    EXPECT_EQ(p0.baseLayer.waveParams.randomColor, 1);
    EXPECT_EQ(p0.baseLayer.breathParams.color, 0x00FFA000u);
    EXPECT_EQ(p0.baseLayer.custom1.presetKind, PresetKind::WASD);
    EXPECT_EQ(p0.baseLayer.custom2.presetKind, PresetKind::ARROWS);
    EXPECT_EQ(store.profiles[3].baseLayer.colorCycleParams.percent, 2);
    EXPECT_EQ(store.profiles[5].activeEffect, EffectCode::CUSTOMIZE);
    EXPECT_EQ(store.profiles[5].baseLayer.custom1.presetKind, PresetKind::CUSTOM);

    const LayerRecord& multi = store.profiles[4].multiLayer;
    const struct {
        int key;
        EffectCode code;
    } keys[] = {{0, EffectCode::COLOR_WAVE},  {5, EffectCode::CUSTOMIZE},
                {15, EffectCode::COLOR_WAVE}, {16, EffectCode::STATIC},
                {63, EffectCode::STATIC},     {64, EffectCode::BREATH}};
    for (const auto& row : keys) {
        EXPECT_EQ(keyEffectCode(multi, row.key), row.code) << "key " << row.key;
    }
    const EffectCode list[] = {EffectCode::COLOR_WAVE, EffectCode::CUSTOMIZE, EffectCode::STATIC,
                               EffectCode::BREATH, EffectCode::NONE};
    for (int slot = 0; slot < 5; ++slot) {
        EXPECT_EQ(multi.effectList[slot], list[slot]) << "slot " << slot;
    }
    EXPECT_EQ(multi.breathParams.speed, 3);
    EXPECT_EQ(multi.staticParams.color, 0x00FF0080u);

    // Reading selected each effect in turn; every profile runs its own effect again afterwards.
    for (int p = 0; p < 6; ++p) {
        EXPECT_EQ(keyboard.state.profiles[p].selectedEffect[0], selectedBefore[p]) << p;
    }
    EXPECT_EQ(dispatched, 6);
}

TEST_F(DeviceSessionTest, ReadingShowsTheProfileStartsAndEndsAtOneHundred) {
    DeviceSession session = makeSession(keyboard);
    session.setUpArrival();
    session.readProfilesFromKeyboard(DeviceSession::ALL_PROFILES);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 10);
    EXPECT_EQ(shown.back(), 100);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    for (int start : {23, 36, 49, 62, 75}) {
        EXPECT_NE(std::find(shown.begin(), shown.end(), start), shown.end()) << start;
    }

    shown.clear();
    keyboard.requests.clear();
    session.readProfilesFromKeyboard(4);
    EXPECT_EQ(shown.front(), 10);
    EXPECT_EQ(shown.back(), 100);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    for (const CommandReport& r : keyboard.sent(0x51, 0x00)) {
        EXPECT_EQ(r.Data[0], 4);
    }
}

TEST_F(DeviceSessionTest, AReadThatFailsLeavesTheRecordAsItWas) {
    DeviceSession session = makeSession(keyboard);
    session.setUpArrival();
    const ProfileStore before = store;
    ScriptedCatalogue lossy;
    // The keyboard drops the answers of every name, list, entry, key-colour and map read.
    lossy.answer = [&](CommandReport& r) {
        if (r.Command == 0x52 && r.SubCommand != 0x00 && r.SubCommand != 0x28) {
            return 1;
        }
        return keyboard.Transact(r);
    };
    lossy.GetDeviceInfo();
    DeviceSession reader(lossy, store, saved, {}, keyMap());
    EXPECT_EQ(reader.readProfilesFromKeyboard(DeviceSession::ALL_PROFILES), 1);
    for (int p = 0; p < 6; ++p) {
        EXPECT_EQ(std::memcmp(store.profiles[p].name, before.profiles[p].name, 520), 0);
        EXPECT_TRUE(store.profiles[p].baseLayer == before.profiles[p].baseLayer) << p;
    }
}

TEST_F(DeviceSessionTest, AKeyboardAnsweringGarbageNeverBreaksTheStore) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        ScriptedCatalogue garbage;
        garbage.answer = [&](CommandReport& r) {
            const bool echo = random() % 8 != 0;
            auto* bytes = reinterpret_cast<std::uint8_t*>(&r);
            for (std::size_t i = echo ? 4 : 0; i < sizeof r; ++i) {
                bytes[i] = static_cast<std::uint8_t>(random());
            }
            return random() % 16 == 0 ? 1 : 0;
        };
        resetProfileStore(store, true, keyMap());
        DeviceSession session(garbage, store, saved, {}, keyMap());
        session.setUpArrival();
        session.readProfilesFromKeyboard(DeviceSession::ALL_PROFILES);
        EXPECT_LT(store.currentProfile, 6);
        EXPECT_GE(session.deviceProfile(), 0);
        EXPECT_LT(session.deviceProfile(), 6);
        for (const ProfileRecord& record : store.profiles) {
            for (EffectCode code : record.baseLayer.effectList) {
                EXPECT_TRUE(code == EffectCode::NONE || isKnownEffect(code));
            }
            for (EffectCode code : record.multiLayer.effectList) {
                EXPECT_TRUE(code == EffectCode::NONE || isKnownEffect(code));
            }
        }
        // Whatever came in can go out again.
        session.saveToKeyboard();
    }
}

TEST_F(DeviceSessionTest, SavingWritesEachProfileAndCommitsIt) {
    store = testing::distinctStore(keyMap());
    DeviceSession session = makeSession(keyboard);
    session.setUpArrival();
    session.setBusy(false);
    keyboard.requests.clear();
    EXPECT_EQ(session.saveToKeyboard(), 0);

    // Per profile: select (with its read-back), name, the upload, commit.
    std::vector<int> selects;
    std::size_t commits = 0;
    std::string lastBeforeCommit;
    for (std::size_t i = 0; i < keyboard.requests.size(); ++i) {
        const CommandReport& r = keyboard.requests[i];
        if (commandName(r) == "51/00") {
            selects.push_back(r.Data[0]);
            EXPECT_EQ(commandName(keyboard.requests[i + 1]), "52/00");
            if (selects.size() <= 6) {
                EXPECT_EQ(commandName(keyboard.requests[i + 2]), "51/01");
                EXPECT_EQ(keyboard.requests[i + 2].Index, r.Data[0]);
            }
        }
        if (commandName(r) == "50/55") {
            ++commits;
            EXPECT_EQ(commandName(keyboard.requests[i - 1]), "51/28");
        }
    }
    EXPECT_EQ(selects, (std::vector<int>{0, 1, 2, 3, 4, 5, 2}));
    EXPECT_EQ(commits, 6u);
    EXPECT_EQ(commandName(keyboard.requests.front()), "41/03");
    EXPECT_EQ(keyboard.state.committed, keyboard.state.profiles);
    EXPECT_EQ(keyboard.state.currentProfile, 2);

    EXPECT_TRUE(saved == store);
    EXPECT_EQ(session.deviceProfile(), 2);
    EXPECT_EQ(shownProfiles, std::vector<int>{2});
    EXPECT_FALSE(session.busy());
    for (int mark : {10, 23, 36, 49, 62, 75, 88, 100}) {
        EXPECT_NE(std::find(shown.begin(), shown.end(), mark), shown.end()) << mark;
    }
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(dispatched, 6);
}

TEST_F(DeviceSessionTest, SavingOneProfileTouchesOnlyThatProfile) {
    store = testing::distinctStore(keyMap());
    const ProfileStore savedBefore = saved;
    DeviceSession session = makeSession(keyboard);
    session.setUpArrival();
    const auto keyboardBefore = keyboard.state.profiles;
    EXPECT_EQ(session.saveToKeyboard(1), 0);
    for (int p = 0; p < 6; ++p) {
        EXPECT_EQ(keyboard.state.profiles[p] == keyboardBefore[p], p != 1) << p;
        EXPECT_EQ(saved.profiles[p] == (p == 1 ? store : savedBefore).profiles[p], true) << p;
    }
    EXPECT_EQ(saved.currentProfile, store.currentProfile);
    EXPECT_EQ(keyboard.state.currentProfile, store.currentProfile);
    for (int mark : {10, 90, 100}) {
        EXPECT_NE(std::find(shown.begin(), shown.end(), mark), shown.end()) << mark;
    }
    EXPECT_LE(shown.back(), 100);
}

TEST_F(DeviceSessionTest, ASaveWhoseDiskCopyFailedWritesTheKeyboardButStaysUnsaved) {
    store = testing::distinctStore(keyMap());
    const ProfileStore savedBefore = saved;
    DeviceSession session = makeSession(keyboard);
    session.setUpArrival();
    session.setBusy(false);
    const struct Row {
        const char* what;
        bool currentOnly;
    } rows[] = {{"all profiles", false}, {"the current profile", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::optional<int> only =
            row.currentOnly ? std::optional<int>(store.currentProfile) : std::nullopt;
        EXPECT_EQ(session.saveToKeyboard(only, false), 0);
        EXPECT_TRUE(saved == savedBefore) << "closing must still ask";
        EXPECT_EQ(keyboard.state.committed, keyboard.state.profiles);
        EXPECT_EQ(keyboard.state.currentProfile, store.currentProfile);
        EXPECT_EQ(session.deviceProfile(), store.currentProfile);
    }
}

TEST_F(DeviceSessionTest, SavingWithoutKeyboardStillCopiesAndShowsProgress) {
    keyboard.connected = false;
    store = testing::distinctStore(keyMap());
    DeviceSession session = makeSession(keyboard);
    EXPECT_EQ(session.saveToKeyboard(), 1);
    EXPECT_TRUE(keyboard.requests.empty());
    EXPECT_TRUE(saved == store);
    EXPECT_EQ(shown.front(), 10);
    EXPECT_EQ(shown.back(), 100);
}

TEST_F(DeviceSessionTest, AProfileListSendsOnlyListableEffects) {
    store = testing::distinctStore(keyMap());
    testing::setList(store.profiles[0].baseLayer, {EffectCode::CUSTOMIZE, EffectCode::SYSTEM_STATUS,
                                                   EffectCode::RIPPLE, EffectCode::OFF});
    DeviceSession session = makeSession(keyboard);
    session.setUpArrival();
    keyboard.requests.clear();
    EXPECT_EQ(session.writeProfileToKeyboard(0, 10, 13), 0);
    const auto entries = keyboard.sent(0x51, 0x2C);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Data[0], device_effect::RIPPLE);
    const auto lists = keyboard.sent(0x51, 0x29);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].Data[0], device_effect::RIPPLE);
    EXPECT_EQ(lists[0].Data[1], device_effect::OFF);
    EXPECT_EQ(lists[0].Data[2], 0xFF);
    EXPECT_EQ(commandName(keyboard.requests.back()), "51/28");
    EXPECT_EQ(keyboard.requests.back().Data[0], device_effect::BREATH);
}

// A list read from a file may leave empty slots (0 or 255) before and between its entries: every
// entry is still sent, in order.
TEST_F(DeviceSessionTest, AProfileListWithEmptySlotsSendsEveryEntry) {
    const auto empty = static_cast<EffectCode>(255);
    const struct Row {
        std::vector<EffectCode> slots;
        std::vector<int> sent;
    } rows[] = {
        {{EffectCode::STATIC, EffectCode::NONE, EffectCode::BREATH, EffectCode::OFF},
         {device_effect::STATIC, device_effect::BREATH, device_effect::OFF, 0xFF}},
        {{empty, EffectCode::RIPPLE, empty, EffectCode::NONE, EffectCode::OFF},
         {device_effect::RIPPLE, device_effect::OFF, 0xFF}},
    };
    for (const Row& row : rows) {
        store = testing::distinctStore(keyMap());
        LayerRecord& base = store.profiles[0].baseLayer;
        std::fill(std::begin(base.effectList), std::end(base.effectList), EffectCode::NONE);
        std::copy(row.slots.begin(), row.slots.end(), base.effectList);
        DeviceSession session = makeSession(keyboard);
        session.setUpArrival();
        keyboard.requests.clear();
        session.writeProfileToKeyboard(0, 10, 13);
        const auto lists = keyboard.sent(0x51, 0x29);
        ASSERT_EQ(lists.size(), 1u);
        EXPECT_EQ(std::vector<int>(lists[0].Data, lists[0].Data + row.sent.size()), row.sent);
    }
}

TEST_F(DeviceSessionTest, ResetRestoresTheDefaultsOnBothSides) {
    store = testing::distinctStore(keyMap());
    DeviceSession session = makeSession(keyboard);
    session.setUpArrival();
    session.saveToKeyboard();
    keyboard.requests.clear();

    EXPECT_EQ(session.resetProfileOnKeyboard(3), 0);
    EXPECT_TRUE(session.busy());
    EXPECT_EQ(commandNames(keyboard.requests),
              (std::vector<std::string>{"51/00", "52/00", "50/10", "51/01"}));
    EXPECT_EQ(keyboard.requests.back().Index, 3);
    EXPECT_TRUE(std::all_of(std::begin(keyboard.requests.back().Data),
                            std::end(keyboard.requests.back().Data),
                            [](auto b) { return b == 0; }));
    ProfileRecord fresh{};
    resetProfile(fresh, keyMap());
    EXPECT_TRUE(store.profiles[3] == fresh);
    EXPECT_EQ(keyboard.state.committed[3].effectList, kbsim::factoryProfile(3).effectList);

    EXPECT_EQ(session.readProfilesFromKeyboard(3), 0);
    session.finishLoad(3);
    EXPECT_FALSE(session.busy());
    EXPECT_TRUE(saved.profiles[3] == store.profiles[3]);
    EXPECT_EQ(store.profiles[3].activeEffect, EffectCode::STATIC);
}

TEST_F(DeviceSessionTest, FinishingAFullReadBringsEverythingToTheCurrentProfile) {
    keyboard.state.currentProfile = 5;
    DeviceSession session = makeSession(keyboard);
    session.setUpArrival();
    session.readProfilesFromKeyboard(DeviceSession::ALL_PROFILES);
    keyboard.requests.clear();
    session.finishLoad(DeviceSession::ALL_PROFILES);
    const auto selects = keyboard.sent(0x51, 0x00);
    ASSERT_EQ(selects.size(), 2u);
    EXPECT_EQ(selects[0].Data[0], 0);
    EXPECT_EQ(selects[1].Data[0], 5);
    EXPECT_TRUE(saved == store);
    EXPECT_EQ(shownProfiles, std::vector<int>{5});
    EXPECT_EQ(session.deviceProfile(), 5);
    EXPECT_FALSE(session.busy());
    EXPECT_EQ(log,
              (std::vector<std::string>{"Load Dev Info Finish", "PutSettingToControl Finish"}));
}

TEST_F(DeviceSessionTest, AProfileKeyPressOnTheKeyboardIsFollowed) {
    DeviceSession session = makeSession(keyboard);
    session.setUpArrival();
    session.setBusy(false);
    const struct {
        const char* name;
        int keyboardProfile;
        std::uintptr_t eventByte;
        bool busy;
        int expectedCurrent;
        int expectedDevice;
    } rows[] = {
        {"switch", 3, 3, false, 3, 3},
        {"lighting event", 4, 0, false, 3, 4},
        {"busy", 5, 3, true, 3, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        keyboard.state.currentProfile = static_cast<std::uint8_t>(row.keyboardProfile);
        session.setBusy(row.busy);
        EXPECT_TRUE(session.handleDeviceEvent(row.eventByte));
        EXPECT_EQ(store.currentProfile, row.expectedCurrent);
        EXPECT_EQ(session.deviceProfile(), row.expectedDevice);
        EXPECT_EQ(saved.currentProfile, row.expectedDevice);
    }
    EXPECT_EQ(shownProfiles, std::vector<int>{3});
}

TEST_F(DeviceSessionTest, AStatusThatCannotBeUsedIsIgnored) {
    ScriptedCatalogue catalogue;
    catalogue.answer = [](CommandReport& r) {
        r = testing::echoWith(r, {0, 0, 0, 0, 9});
        return 0;
    };
    DeviceSession session = makeSession(catalogue);
    session.setDeviceProfile(1);
    EXPECT_TRUE(session.handleDeviceEvent(3));
    EXPECT_EQ(session.deviceProfile(), 1) << "there is no tenth profile";
    EXPECT_EQ(store.currentProfile, 0);

    catalogue.requests.clear();
    catalogue.answer = [](CommandReport&) { return 1; };
    EXPECT_FALSE(session.handleDeviceEvent(3));
    EXPECT_EQ(catalogue.requests.size(), 5u);
}

TEST_F(DeviceSessionTest, TheExitStepLeavesTheKeyboardOnItsProfileInNormalMode) {
    DeviceSession session = makeSession(keyboard);
    session.setUpArrival();
    const struct {
        const char* name;
        int deviceProfile;
        bool updater;
        bool firmwareCheck;
        std::vector<std::string> expected;
    } rows[] = {
        {"normal", 2, false, false, {"51/00", "52/00", "41/00"}},
        {"updater started", 2, true, false, {}},
        {"firmware check pending", 2, false, true, {}},
        {"profile unknown", -1, false, false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        keyboard.requests.clear();
        session.setDeviceProfile(row.deviceProfile);
        session.exitStep(row.updater, row.firmwareCheck);
        EXPECT_EQ(commandNames(keyboard.requests), row.expected);
    }
    EXPECT_EQ(keyboard.state.currentProfile, 2);
    EXPECT_EQ(keyboard.engine.mode(), 0);
}

TEST_F(DeviceSessionTest, AStopRequestEndsAPassBetweenProfiles) {
    int asked = 0;
    SessionHooks hooks;
    hooks.stopRequested = [&] { return ++asked > 2; };
    DeviceSession session(keyboard, store, saved, hooks, keyMap());
    session.setUpArrival();
    EXPECT_EQ(session.readProfilesFromKeyboard(DeviceSession::ALL_PROFILES), 1);
    std::vector<int> selected;
    for (const CommandReport& r : keyboard.sent(0x51, 0x00)) {
        selected.push_back(r.Data[0]);
    }
    EXPECT_EQ(selected, (std::vector<int>{0, 1}));
}

// A window whose one message asks the session for something while a pass may be running.
class Requester : public core::Window {
public:
    static constexpr core::MessageId REQUEST = 0x7F00;
    ~Requester() override { destroy(); }
    std::function<void()> onRequest;

protected:
    core::LResult handleMessage(core::MessageId id, core::WParam, core::LParam) override {
        if (id == REQUEST && onRequest) {
            onRequest();
        }
        return 0;
    }
};

// One keyboard and session, set up and idle, whose passes dispatch real pending messages.
struct LiveSession {
    explicit LiveSession(std::vector<int>* shown = nullptr) {
        store = testing::distinctStore(keyMap());
        saved = store;
        // The keyboard starts on profile 1, so a later switch to 3 or 4 is a real change.
        keyboard.state.currentProfile = 1;
        SessionHooks hooks;
        // Each pass's dispatchPending runs one real event-loop step. This is how a message posted
        // before the pass reaches its window while the pass is still running.
        hooks.dispatchPending = [] { core::EventLoop::pumpOne(); };
        if (shown) {
            hooks.progress = [shown](int percent) { shown->push_back(percent); };
        }
        session = std::make_unique<DeviceSession>(keyboard, store, saved, hooks, keyMap());
        session->setUpArrival();
        session->setBusy(false);
        keyboard.requests.clear();
    }
    InProcessKeyboard keyboard;
    ProfileStore store{};
    ProfileStore saved{};
    std::unique_ptr<DeviceSession> session;
};

// Each row compares two runs of the same two requests. In one run they are made one after the
// other. In the other, the second is made from inside the first pass. Both runs must send the same
// commands and leave equal stores.
TEST_F(DeviceSessionTest, APassAskedForDuringAPassRunsAfterIt) {
    using Step = std::function<int(DeviceSession&)>;
    const Step readAll = [](DeviceSession& s) {
        return s.readProfilesFromKeyboard(DeviceSession::ALL_PROFILES);
    };
    const Step saveAll = [](DeviceSession& s) { return s.saveToKeyboard(); };
    const struct {
        const char* name;
        Step outer;
        Step inner;
        int queuedResult;
    } rows[] = {
        {"save during a read", readAll, saveAll, DeviceSession::PASS_QUEUED},
        {"second save during a save", saveAll, [](DeviceSession& s) { return s.saveToKeyboard(1); },
         DeviceSession::PASS_QUEUED},
        {"reset during a save", saveAll,
         [](DeviceSession& s) { return s.resetProfileOnKeyboard(2); }, DeviceSession::PASS_QUEUED},
        {"read during a save", saveAll,
         [](DeviceSession& s) { return s.readProfilesFromKeyboard(4); },
         DeviceSession::PASS_QUEUED},
        {"profile switch during a save", saveAll,
         [](DeviceSession& s) { return s.switchToProfile(4); }, DeviceSession::PASS_QUEUED},
        {"keyboard event during a read", readAll,
         [](DeviceSession& s) { return s.handleDeviceEvent(3) ? 7 : 0; }, 7},
        {"window work during a save", saveAll,
         [](DeviceSession& s) {
             // afterPasses work runs only once the pass is over, so the switch it asks for lands
             // after the save in both runs.
             s.afterPasses([&s] { s.switchToProfile(3); });
             return 0;
         },
         0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The same two requests one after the other are what the keyboard must see.
        LiveSession alone;
        row.outer(*alone.session);
        row.inner(*alone.session);
        const std::vector<std::string> expected = commandNames(alone.keyboard.requests);

        LiveSession nested;
        Requester requester;
        bool asked = false;
        // Called from the pass's dispatchPending. The inner request must return the row's result
        // and send nothing while the outer pass still runs.
        requester.onRequest = [&] {
            asked = true;
            EXPECT_TRUE(nested.session->passRunning());
            const std::size_t before = nested.keyboard.requests.size();
            EXPECT_EQ(row.inner(*nested.session), row.queuedResult);
            EXPECT_EQ(nested.keyboard.requests.size(), before) << "ran inside the pass";
        };
        // Posted before the outer pass starts, so only the pass's own event pumping can deliver
        // it.
        ASSERT_TRUE(requester.post(Requester::REQUEST));
        row.outer(*nested.session);
        EXPECT_TRUE(asked);
        // The queued work must have run by the time the outer call returns, leaving no pass
        // running.
        EXPECT_FALSE(nested.session->passRunning());
        EXPECT_EQ(commandNames(nested.keyboard.requests), expected);
        EXPECT_TRUE(nested.store == alone.store);
        EXPECT_TRUE(nested.saved == alone.saved);
    }
}

// Work is queued with afterPasses during a save and runs in the order asked. Work queued by queued
// work goes to the end of the line, so the order is 1, 2, 3, 4, not 1, 2, 4, 3.
TEST_F(DeviceSessionTest, RequestsQueuedDuringAPassRunInTheOrderAsked) {
    LiveSession live;
    Requester requester;
    std::vector<int> order;
    requester.onRequest = [&] {
        live.session->afterPasses([&] { order.push_back(1); });
        live.session->afterPasses([&] {
            order.push_back(2);
            // Queued work that asks for more joins the end of the line.
            live.session->afterPasses([&] { order.push_back(4); });
        });
        live.session->afterPasses([&] { order.push_back(3); });
    };
    ASSERT_TRUE(requester.post(Requester::REQUEST));
    live.session->saveToKeyboard();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(DeviceSessionTest, BusyIsRestoredNotCleared) {
    // An arrival's set-up keeps the session busy until its read is done; a switch or a save in
    // between must not let keyboard events switch profiles under the read.
    for (const bool busyBefore : {true, false}) {
        SCOPED_TRACE(busyBefore ? "busy before" : "idle before");
        LiveSession live;
        // Each case starts with a chosen busy state. A switch outside a pass must leave that state
        // as it found it, not set it to false.
        live.session->setBusy(busyBefore);
        live.session->switchToProfile(3);
        EXPECT_EQ(live.session->busy(), busyBefore);

        Requester requester;
        bool busyDuringSave = false;
        // Runs during the save's pass. busy must read true there, and the switch it asks for is
        // queued, so after the save the current profile is 4.
        requester.onRequest = [&] {
            busyDuringSave = live.session->busy();
            live.session->switchToProfile(4);
        };
        ASSERT_TRUE(requester.post(Requester::REQUEST));
        live.session->saveToKeyboard();
        EXPECT_TRUE(busyDuringSave);
        EXPECT_EQ(live.store.currentProfile, 4);
        // After the save and the queued switch, busy is back to its value from before, in both
        // cases.
        EXPECT_EQ(live.session->busy(), busyBefore);
    }
}

} // namespace
} // namespace lumetta
