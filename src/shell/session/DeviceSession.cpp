/*
 * Runs the exchanges with the keyboard for the profile store: arrival set-up, reading profiles,
 * saving, switching, resetting and the restore on exit. Each public operation opens a Pass. An
 * operation called while another pass runs is queued through afterPasses and returns PASS_QUEUED,
 * and the queue runs when the outermost pass ends. busy_ stays set from setUpArrival or
 * resetProfileOnKeyboard until finishLoad, and during saves, so that keyboard status events cannot
 * switch profiles meanwhile. savedStore_ receives copies of store_ after loads and saves.
 */
#include "shell/session/DeviceSession.h"

#include "device/channel/KeyColors.h"
#include "device/channel/MultiLayerTransfer.h"
#include "device/wire/EffectEntry.h"
#include "device/wire/EffectListRecord.h"
#include "lighting/model/CustomPreset.h"
#include "lighting/model/EffectCount.h"
#include "lighting/model/LayerDefaults.h"
#include "lighting/model/ProfileEffect.h"

#include <algorithm>
#include <cstring>

namespace lumetta {

namespace {

constexpr std::uint8_t MODE_NORMAL = 0;
constexpr std::uint8_t MODE_PREVIEW = 1;
constexpr std::uint8_t MODE_TRANSFER = 3;
// SetupEvents as sent on arrival: the bytes 01 00 00 01 and 1.
constexpr std::uint32_t EVENT_SET_UP = 0x01000001;
constexpr std::uint8_t EVENT_SET_UP_FLAG = 1;
constexpr int STATUS_TRIES = 5;
constexpr std::uint16_t BASE_LAYER = 1;
constexpr std::uint16_t MULTI_LAYER = 2;
// The keyboard keeps this many bytes of a name; the rest of a longer stored name stays.
constexpr std::size_t NAME_BYTES_READ = 32;
constexpr double FIRST_PERCENT = 10;
constexpr int READ_SPAN = 80;
constexpr int SAVE_STEP_ALL = 13;
constexpr auto SAVE_PAUSE = std::chrono::milliseconds(1);
constexpr auto FINAL_PAUSE = std::chrono::milliseconds(100);

bool validProfile(int p) {
    return p >= 0 && p < PROFILE_COUNT;
}

bool emptySlot(EffectCode code) {
    // 0xFF is also the value ListBuilder fills unused list entries with, so both count as no
    // effect.
    return code == EffectCode::NONE || toInt(code) == 0xFF;
}

// Multi-layer effects whose settings the keyboard keeps as an entry on layer 2.
bool hasLayerEntry(EffectCode code) {
    // STATIC always has an entry. Any other code has one unless its device number is the
    // multi-layer, system-status or off number.
    const std::uint8_t number = effectToDeviceNumber(code);
    return code == EffectCode::STATIC ||
           (number != device_effect::MULTILAYER && number != device_effect::SYSTEM_STATUS &&
            number != device_effect::OFF);
}

// Packs device effect numbers in order into an EffectListRecord whose unused entries stay 0xFF.
// Numbers beyond its capacity are dropped.
class ListBuilder {
public:
    ListBuilder() { std::fill(std::begin(record_.numbers), std::end(record_.numbers), 0xFF); }
    void append(std::uint8_t number) {
        if (count_ < sizeof record_.numbers) {
            record_.numbers[count_++] = number;
        }
    }
    const EffectListRecord& record() const { return record_; }

private:
    EffectListRecord record_{};
    std::size_t count_ = 0;
};

} // namespace

// Passes nest, and the counter only tells whether any pass is open.
DeviceSession::Pass::Pass(DeviceSession& session) : session_(session) {
    ++session_.passDepth_;
}

DeviceSession::Pass::~Pass() {
    // Only the outermost pass's end runs the queue, so queued work never starts inside a pass.
    if (--session_.passDepth_ == 0) {
        session_.runQueued();
    }
}

void DeviceSession::afterPasses(std::function<void()> work) {
    if (ended_) {
        return;
    }
    // Work also waits while the queue is running, so it runs after the queued work ahead of it.
    // After exitStep, nothing is queued or run.
    if (passRunning() || runningQueue_) {
        queued_.push_back(std::move(work));
        return;
    }
    work();
}

void DeviceSession::runQueued() {
    // Work queued by queued work joins the end of the line instead of running inside it.
    if (runningQueue_) {
        return;
    }
    runningQueue_ = true;
    // Each item is taken off before it runs, so work it queues is appended and still reached by
    // this same loop.
    while (!queued_.empty()) {
        std::function<void()> work = std::move(queued_.front());
        queued_.pop_front();
        work();
    }
    runningQueue_ = false;
}

DeviceSession::DeviceSession(CommandCatalogue& channel, ProfileStore& store,
                             ProfileStore& savedStore, SessionHooks hooks, const KeyMap& map)
    : channel_(channel), store_(store), savedStore_(savedStore), hooks_(std::move(hooks)),
      map_(map), progress_(hooks_.progress) {}

int DeviceSession::setUpArrival() {
    if (ended_) {
        return 1;
    }
    if (passRunning()) {
        // The deferred call reruns the whole method later, and its result is dropped; the caller
        // only sees PASS_QUEUED.
        afterPasses([this] { setUpArrival(); });
        return PASS_QUEUED;
    }
    const Pass pass(*this);
    // busy_ is not cleared here: it stays set through the read that follows, until finishLoad.
    busy_ = true;
    int result = channel_.GetDeviceInfo();
    result |= channel_.SetupEvents(EVENT_SET_UP, EVENT_SET_UP_FLAG);
    StatusBlock status{};
    const int statusResult = readStatus(status);
    // The device profile is taken only from a status that was read and that names a valid profile.
    if (statusResult == 0 && validProfile(status[STATUS_PROFILE_BYTE])) {
        deviceProfile_ = status[STATUS_PROFILE_BYTE];
    }
    result |= statusResult;
    // Codes are ORed together, so a nonzero code from any step makes the whole result nonzero.
    return result | channel_.SetMode(MODE_PREVIEW);
}

int DeviceSession::readStatus(StatusBlock& status) {
    int result = 1;
    // result starts at 1 so the first try runs. Tries stop at the first success, and after five
    // failures the last error is returned.
    for (int tries = 0; tries < STATUS_TRIES && result != 0; ++tries) {
        result = channel_.GetStatus(status);
    }
    return result;
}

int DeviceSession::readProfilesFromKeyboard(int first) {
    if (ended_) {
        return 1;
    }
    if (passRunning()) {
        afterPasses([this, first] { readProfilesFromKeyboard(first); });
        return PASS_QUEUED;
    }
    const Pass pass(*this);
    progress_.restart();
    progress_.set(FIRST_PERCENT);
    int result = 0;
    int begin = first;
    int end = first + 1;
    if (first == ALL_PROFILES) {
        std::uint8_t current = 0;
        result |= channel_.GetProfile(current);
        // An invalid current profile from the keyboard falls back to profile 0.
        const int k = validProfile(current) ? current : 0;
        deviceProfile_ = k;
        store_.currentProfile = static_cast<std::uint8_t>(k);
        begin = 0;
        end = PROFILE_COUNT;
    } else if (!validProfile(first)) {
        return 1;
    }
    channel_.SetMode(MODE_TRANSFER);
    // The 80 percent after the first 10 is split among the profiles read. One profile gets all 80.
    // With six profiles, each gets 13 by integer division, and profile 2 starts at 10 + 2 × 13 =
    // 36.
    const int step = READ_SPAN / (end - begin);
    for (int f = begin; f < end; ++f) {
        // A stop request marks the result as failed and leaves the remaining profiles unread.
        if (stopRequested()) {
            result |= 1;
            break;
        }
        result |= readProfile(f, FIRST_PERCENT + (f - begin) * step, step);
        dispatchPending();
    }
    progress_.set(100);
    return result;
}

int DeviceSession::readProfile(int f, double start, int step) {
    ProfileRecord& record = store_.profiles[f];
    const auto profile = static_cast<std::uint8_t>(f);
    int result = channel_.SelectProfile(profile);
    ProfileNameBuffer name{};
    const int nameResult = channel_.GetProfileName(profile, name);
    result |= nameResult;
    // A failed name read leaves the stored name untouched; a successful one overwrites only its
    // first 32 bytes.
    if (nameResult == 0) {
        std::memcpy(record.name, name.data(), NAME_BYTES_READ);
    }
    progress_.set(start);

    EffectListRecord list{};
    // A failed list or selection read keeps the record's previous list or active effect.
    if (channel_.GetEffectList(list) == 0) {
        unpackEffectList(list, record.baseLayer);
    }
    EffectSelectRecord selected{};
    const bool selectedRead = channel_.GetEffect(selected) == 0;
    if (selectedRead) {
        setLoadedEffect(record, deviceNumberToEffect(selected.effect));
    }

    const int n = effectCount(record.baseLayer);
    bool selectionMoved = false;
    for (int slot = 0; slot < n && slot < EFFECT_LIST_SLOTS; ++slot) {
        // Each visited slot, empty or not, adds step / (n + 1), so the slots never reach the full
        // step: with step 13 and n = 3, each adds 3.25, for 9.75 in all.
        progress_.add(static_cast<double>(step) / (n + 1));
        const EffectCode code = record.baseLayer.effectList[slot];
        if (emptySlot(code)) {
            continue;
        }
        channel_.SelectEffect(selectRecordFor(effectToDeviceNumber(code)));
        selectionMoved = true;
        if (code == EffectCode::MULTILAYER) {
            readMultiLayerEffects(record.multiLayer);
        } else {
            readEntry(BASE_LAYER, code, record.baseLayer);
        }
    }
    // Reading the entries selected each effect in turn; the profile goes back to the effect
    // it ran, or it would run the last one read until the keyboard restarts.
    if (selectionMoved && selectedRead) {
        channel_.SelectEffect(selectRecordFor(selected.effect));
    }

    // Custom memories 0 and 1 hold custom1 and custom2, and each is selected before its colours
    // are downloaded.
    channel_.SelectCustomMemory(0);
    downloadKeyColors(channel_, record.baseLayer.custom1, map_);
    channel_.SelectCustomMemory(1);
    downloadKeyColors(channel_, record.baseLayer.custom2, map_);
    recognisePreset(record.baseLayer.custom1, map_);
    recognisePreset(record.baseLayer.custom2, map_);
    return result;
}

void DeviceSession::readEntry(std::uint16_t layer, EffectCode code, LayerRecord& into) {
    // The request names the effect by its device number, and the entry comes back in element 0.
    EffectEntryBlock entries = effectEntryRequest(effectToDeviceNumber(code));
    // A failed read leaves the block as it was rather than filling it with the request's 0xFF.
    if (channel_.GetEffectEntries(layer, entries) == 0) {
        storeEffectEntry(entries[0], into);
    }
}

void DeviceSession::readMultiLayerEffects(LayerRecord& multiLayer) {
    readMultiLayer(channel_, multiLayer, map_);
    // After the layer itself is read, an entry is read for each non-empty effect that keeps one.
    for (const EffectCode code : multiLayer.effectList) {
        if (!emptySlot(code) && hasLayerEntry(code)) {
            readEntry(MULTI_LAYER, code, multiLayer);
        }
    }
}

void DeviceSession::finishLoad(int profile) {
    if (ended_) {
        return;
    }
    if (passRunning()) {
        afterPasses([this, profile] { finishLoad(profile); });
        return;
    }
    const Pass pass(*this);
    // A full load selects profile 0, copies the whole store as saved and applies the current
    // profile, which also shows it. A single profile only copies that one profile.
    if (profile == ALL_PROFILES) {
        channel_.SelectProfile(0);
        log("Load Dev Info Finish");
        savedStore_ = store_;
        deviceProfile_ = store_.currentProfile;
        applyProfile(store_.currentProfile);
        log("PutSettingToControl Finish");
    } else if (validProfile(profile)) {
        savedStore_.profiles[profile] = store_.profiles[profile];
    }
    // A reset's read is over as well: keyboard events may switch profiles again.
    busy_ = false;
}

bool DeviceSession::handleDeviceEvent(std::uintptr_t eventByte) {
    if (ended_) {
        return false;
    }
    if (passRunning()) {
        afterPasses([this, eventByte] { handleDeviceEvent(eventByte); });
        return true;
    }
    const Pass pass(*this);
    StatusBlock status{};
    // A failed status read reports false and changes nothing.
    if (readStatus(status) != 0) {
        return false;
    }
    // While busy, the event is consumed but ignored, so a read, reset or save is not disturbed by
    // a profile change.
    if (busy_) {
        return true;
    }
    const int k = status[STATUS_PROFILE_BYTE];
    // The store has six profiles; a status naming another one carries no usable switch.
    if (!validProfile(k)) {
        return true;
    }
    // An event byte of 0 only records the keyboard's profile. A nonzero byte also applies and
    // shows a profile that differs from the current one.
    if (eventByte != 0 && k != store_.currentProfile) {
        applyProfile(k);
    }
    deviceProfile_ = k;
    savedStore_.currentProfile = static_cast<std::uint8_t>(k);
    return true;
}

int DeviceSession::switchToProfile(int p) {
    if (ended_) {
        return 1;
    }
    // Invalid numbers fail before queueing, so a queued switch always carries a valid profile.
    if (!validProfile(p)) {
        return 1;
    }
    if (passRunning()) {
        afterPasses([this, p] { switchToProfile(p); });
        return PASS_QUEUED;
    }
    const Pass pass(*this);
    return applyProfile(p);
}

int DeviceSession::applyProfile(int p) {
    // A switch inside a read's set-up or a save must not end what they keep busy.
    const bool wasBusy = busy_;
    busy_ = true;
    store_.currentProfile = static_cast<std::uint8_t>(p);
    const int result = channel_.SelectProfile(static_cast<std::uint8_t>(p));
    if (hooks_.showProfile) {
        hooks_.showProfile(store_.currentProfile);
    }
    busy_ = wasBusy;
    return result;
}

int DeviceSession::writeProfileToKeyboard(int p, double percent, double step) {
    if (!validProfile(p)) {
        return 1;
    }
    const ProfileRecord& record = store_.profiles[p];
    const LayerRecord& base = record.baseLayer;
    const int n = effectCount(base);
    ListBuilder list;
    int result = 0;
    // A list from a file may hold empty slots between its entries: every entry is sent.
    for (int slot = 0; slot < EFFECT_LIST_SLOTS; ++slot) {
        const EffectCode code = base.effectList[slot];
        if (emptySlot(code)) {
            continue;
        }
        // n only divides the progress step. Every non-empty slot up to EFFECT_LIST_SLOTS is
        // visited.
        percent += step / (n + 1);
        progress_.set(percent);
        // Codes with a plain entry, MULTILAYER and OFF are listed; any other code is neither sent
        // nor listed.
        if (hasEffectEntry(code)) {
            result |= channel_.SetEffectEntries(BASE_LAYER,
                                                singleEntryBlock(buildEffectEntry(base, code)));
            list.append(effectToDeviceNumber(code));
        } else if (code == EffectCode::MULTILAYER) {
            result |= uploadMultiLayer(channel_, record.multiLayer, hooks_.resetColorCycle, map_);
            list.append(device_effect::MULTILAYER);
        } else if (code == EffectCode::OFF) {
            list.append(device_effect::OFF);
        }
    }
    result |= channel_.SelectCustomMemory(0);
    result |= uploadKeyColors(channel_, base.custom1, map_);
    result |= channel_.SelectCustomMemory(1);
    result |= uploadKeyColors(channel_, base.custom2, map_);
    // The list goes after all entries and colours, and then the stored active effect is selected.
    result |= channel_.SetEffectList(list.record());
    result |= channel_.SelectEffect(selectRecordFor(effectToDeviceNumber(record.activeEffect)));
    return result;
}

int DeviceSession::saveToKeyboard(std::optional<int> onlyProfile, bool diskWritten) {
    if (ended_) {
        return 1;
    }
    if (onlyProfile && !validProfile(*onlyProfile)) {
        return 1;
    }
    if (passRunning()) {
        afterPasses([this, onlyProfile, diskWritten] { saveToKeyboard(onlyProfile, diskWritten); });
        return PASS_QUEUED;
    }
    const Pass pass(*this);
    const bool wasBusy = busy_;
    busy_ = true;
    progress_.restart();
    const int begin = onlyProfile ? *onlyProfile : 0;
    const int end = onlyProfile ? *onlyProfile + 1 : PROFILE_COUNT;
    // One profile gets the full 80 percent; a full save gives each profile 13.
    const int step = onlyProfile ? READ_SPAN : SAVE_STEP_ALL;
    // With diskWritten, the saved store is updated before sending and again after the loop, so
    // changes made to store_ while pending work was dispatched are copied as well.
    if (diskWritten) {
        copyToSaved(onlyProfile);
    }

    int result = channel_.SetMode(MODE_TRANSFER);
    double percent = FIRST_PERCENT;
    progress_.set(percent);
    channel_.busyWait(SAVE_PAUSE);
    for (int i = begin; i < end; ++i) {
        if (stopRequested()) {
            result |= 1;
            break;
        }
        // A disconnected keyboard fails that profile, but progress still advances so the bar
        // reaches 100.
        if (channel_.isConnected()) {
            const ProfileRecord& record = store_.profiles[i];
            const auto profile = static_cast<std::uint8_t>(i);
            std::uint8_t name[sizeof record.name];
            std::memcpy(name, record.name, sizeof name);
            result |= channel_.SelectProfile(profile);
            result |= channel_.SetProfileName(profile, name);
            result |= writeProfileToKeyboard(i, percent, step);
            result |= channel_.CommitProfile();
        } else {
            result |= 1;
        }
        percent += step;
        progress_.set(percent);
        channel_.busyWait(SAVE_PAUSE);
        dispatchPending();
    }
    if (diskWritten) {
        copyToSaved(onlyProfile);
    }
    // After saving, the keyboard returns to the store's current profile, which is shown again.
    deviceProfile_ = store_.currentProfile;
    result |= channel_.SelectProfile(static_cast<std::uint8_t>(deviceProfile_));
    if (hooks_.showProfile) {
        hooks_.showProfile(store_.currentProfile);
    }
    progress_.set(100);
    channel_.busyWait(FINAL_PAUSE);
    // A save queued behind an arrival's read leaves the read's set-up as it found it.
    busy_ = wasBusy;
    return result;
}

void DeviceSession::copyToSaved(std::optional<int> onlyProfile) {
    // Without a profile the whole store is copied; with one, only that profile and the current
    // profile number.
    if (!onlyProfile) {
        savedStore_ = store_;
        return;
    }
    savedStore_.profiles[*onlyProfile] = store_.profiles[*onlyProfile];
    savedStore_.currentProfile = store_.currentProfile;
}

int DeviceSession::resetProfileOnKeyboard(int p) {
    if (ended_) {
        return 1;
    }
    if (!validProfile(p)) {
        return 1;
    }
    if (passRunning()) {
        afterPasses([this, p] { resetProfileOnKeyboard(p); });
        return PASS_QUEUED;
    }
    const Pass pass(*this);
    // The store is reset before the keyboard, and busy_ stays set until finishLoad ends the read
    // that follows.
    resetProfile(store_.profiles[p], map_);
    busy_ = true;
    const auto profile = static_cast<std::uint8_t>(p);
    int result = channel_.SelectProfile(profile);
    result |= channel_.ResetProfile();
    // The name is cleared by sending zero bytes the size of a stored name.
    const std::uint8_t noName[sizeof(ProfileRecord::name)] = {};
    return result | channel_.SetProfileName(profile, noName);
}

int DeviceSession::exitStep(bool updaterStarted, bool firmwareCheckRequested) {
    if (ended_) {
        return 0;
    }
    // exitStep acts once: later calls return 0, and queued work is dropped and no longer accepted.
    ended_ = true;
    queued_.clear();
    // When the updater starts, a firmware check was requested or no valid device profile is known,
    // the keyboard is left as it is.
    if (updaterStarted || firmwareCheckRequested || !validProfile(deviceProfile_)) {
        return 0;
    }
    // Otherwise the keyboard goes back to its own profile and then, after a 100 ms pause, to
    // normal mode.
    int result = channel_.SelectProfile(static_cast<std::uint8_t>(deviceProfile_));
    channel_.busyWait(FINAL_PAUSE);
    return result | channel_.SetMode(MODE_NORMAL);
}

void DeviceSession::dispatchPending() {
    if (hooks_.dispatchPending) {
        hooks_.dispatchPending();
    }
}

bool DeviceSession::stopRequested() const {
    // Without a stopRequested hook, no loop is stopped.
    return hooks_.stopRequested && hooks_.stopRequested();
}

void DeviceSession::log(std::string_view text) const {
    if (hooks_.log) {
        hooks_.log(text);
    }
}

} // namespace lumetta
