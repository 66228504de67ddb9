#pragma once

#include "device/channel/CommandCatalogue.h"
#include "lighting/model/KeyMap.h"
#include "lighting/model/ProfileStore.h"
#include "shell/session/ProgressMeter.h"
#include "shell/session/SessionHooks.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace lumetta {

// The part of the main window that keeps the keyboard and the profiles in step, without the
// windows: it works on the window's store, saved copy, busy flag and device profile, sends its
// commands through the command channel, and reaches the windows only through hooks. Everything
// runs on the user-interface thread.
//
// Long passes dispatch one pending message between profiles, and that message may ask for
// another pass. A pass never runs inside another, or the two would interleave their commands on
// the keyboard: a read, save, reset, profile switch or keyboard event asked for while a pass
// runs is queued and runs after it, in the order asked.
class DeviceSession {
public:
    static constexpr int ALL_PROFILES = -1;
    // What a pass asked for during another pass returns: it has been queued, not run.
    static constexpr int PASS_QUEUED = 2;

    DeviceSession(CommandCatalogue& channel, ProfileStore& store, ProfileStore& savedStore,
                  SessionHooks hooks = {}, const KeyMap& map = keyMap());

    // Whether a pass is running (a queued request then waits for it).
    bool passRunning() const { return passDepth_ > 0; }
    // Runs `work` now, or after the running pass and whatever was queued before it. The windows
    // queue the whole of a request this way, its dialogs as well as its pass. After the exit
    // step nothing runs any more.
    void afterPasses(std::function<void()> work);
    // Whether the exit step has been taken: the keyboard has been put back and is left alone.
    bool ended() const { return ended_; }

    // Keyboard events do not switch profiles while a profile is being applied.
    bool busy() const { return busy_; }
    void setBusy(bool busy) { busy_ = busy; }
    // The profile the keyboard was last told or reported; -1 while unknown.
    int deviceProfile() const { return deviceProfile_; }
    void setDeviceProfile(int profile) { deviceProfile_ = profile; }

    // Keyboard arrived on the command channel: device information, event set-up, status (up to
    // five tries) and mode 1. Sets busy; a status read learns the device profile. Returns the OR
    // of the results.
    int setUpArrival();

    // Reads every profile (ALL_PROFILES, which also makes the keyboard's current profile the
    // store's) or one. Returns the OR of the profile, select and name reads; the other reads
    // change the store only where they succeeded.
    int readProfilesFromKeyboard(int first);

    // The read has finished (profile ALL_PROFILES or the one profile read after a reset): the
    // saved copy follows and, after a full read, the keyboard and the LED page come to the
    // current profile. Clears busy.
    void finishLoad(int profile);

    // A keyboard event: reads the status and follows a profile switch made on the keyboard
    // (eventByte nonzero) unless busy. Returns whether the status could be read.
    bool handleDeviceEvent(std::uintptr_t eventByte);

    // The main window's profile switch: the store, the keyboard and the LED page go to p.
    int switchToProfile(int p);

    // Uploads one profile's lighting: entries, multi-layer, key colours, list, selected effect.
    // `percent` is where the display stands; each effect moves it by step / (n + 1).
    int writeProfileToKeyboard(int p, double percent, double step);

    // Saves all profiles, or only `onlyProfile`, to the keyboard, each committed, and returns the
    // keyboard to the current profile. Returns the OR of the results (1 also when stopped).
    // When the profile files could not be written (diskWritten false), the saved copy stays as
    // it was: the profiles still differ from what is on disk, and closing asks about them.
    int saveToKeyboard(std::optional<int> onlyProfile = std::nullopt, bool diskWritten = true);

    // The device steps of a profile reset: the record gets its defaults and the keyboard resets
    // the profile and its name. Sets busy; read the profile afterwards.
    int resetProfileOnKeyboard(int p);

    // The program ends: unless the updater takes over, the keyboard goes back to the device
    // profile and to mode 0. It is the last thing the session sends: what was queued is dropped
    // and every later request does nothing.
    int exitStep(bool updaterStarted = false, bool firmwareCheckRequested = false);

private:
    // Marks a pass for as long as it lives; the outermost one runs the queue at its end.
    class Pass {
    public:
        explicit Pass(DeviceSession& session);
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        DeviceSession& session_;
    };

    void runQueued();
    int applyProfile(int p);
    int readProfile(int f, double start, int step);
    void readEntry(std::uint16_t layer, EffectCode code, LayerRecord& into);
    void readMultiLayerEffects(LayerRecord& multiLayer);
    int readStatus(StatusBlock& status);
    void copyToSaved(std::optional<int> onlyProfile);
    void dispatchPending();
    bool stopRequested() const;
    void log(std::string_view text) const;

    CommandCatalogue& channel_;
    ProfileStore& store_;
    ProfileStore& savedStore_;
    SessionHooks hooks_;
    const KeyMap& map_;
    ProgressMeter progress_;
    bool busy_ = false;
    int deviceProfile_ = -1;
    int passDepth_ = 0;
    bool runningQueue_ = false;
    bool ended_ = false;
    std::deque<std::function<void()>> queued_;
};

} // namespace lumetta
