#pragma once

#include "device/channel/CUSBDriver.h"
#include "lighting/model/ProfileStore.h"
#include "platform/core/Window.h"
#include "shell/session/DeviceSession.h"

#include <functional>
#include <memory>
#include <string_view>

namespace lumetta {

// The keyboard as a program holds it: the command channel, the profile store with its saved
// copy, and the device session over them. The configurator's main window and lumetta-ctl both
// hold one. Made on the user-interface thread; its end runs the session's exit step, so the
// keyboard goes back to the profile it runs and to its normal mode however the program ends
// (unless the exit step was already taken or the updater takes over).
class KeyboardLink {
public:
    using TextSink = std::function<void(std::string_view)>;

    // `hooks` reach the windows (or the terminal) around the session; an empty dispatchPending
    // pumps one message of the thread's event loop, and hooks.log is the channel's program log
    // too. `debugOutput` receives the channel's debugger output; without it that is dropped.
    KeyboardLink(const HidlinkApi& api, SessionHooks hooks, TextSink debugOutput = {});
    ~KeyboardLink();
    KeyboardLink(const KeyboardLink&) = delete;
    KeyboardLink& operator=(const KeyboardLink&) = delete;

    // The window that hears of arrivals, removals and keyboard events. Until one is set, a
    // small window of the link's own listens and only remembers a removal.
    void setOwner(core::WindowHandle owner);
    // Opens the command channel; true when a keyboard is attached.
    bool open();
    // Arrival set-up; true when the keyboard answered.
    bool setUp();
    // Runs the exit step now; the link's end then leaves the keyboard alone. The updater's
    // hand-off and the firmware check pass true to leave the keyboard as it is.
    int exit(bool updaterStarted = false, bool firmwareCheckRequested = false);

    CUSBDriver& channel() { return channel_; }
    DeviceSession& session() { return *session_; }
    ProfileStore& store() { return *store_; }
    ProfileStore& saved() { return *saved_; }
    // Whether the keyboard left while the link was open.
    bool keyboardLeft() const { return owner_.left || !channel_.isConnected(); }

private:
    class Owner : public core::Window {
    public:
        ~Owner() override { destroy(); }
        bool left = false;

    protected:
        core::LResult handleMessage(core::MessageId id, core::WParam wParam,
                                    core::LParam lParam) override;
    };

    Owner owner_;
    CUSBDriver channel_;
    std::unique_ptr<ProfileStore> store_;
    std::unique_ptr<ProfileStore> saved_;
    std::unique_ptr<DeviceSession> session_;
    bool exited_ = false;
};

} // namespace lumetta
