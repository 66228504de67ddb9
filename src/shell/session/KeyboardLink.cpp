/*
 * Builds the link's parts in dependency order: the command channel (number 0) wired to the owner
 * window, the debug sink and the log, then the two profile stores, then the session over all of
 * them, with an event-loop pump as the default dispatch hook. exit guards the session's exit step
 * so it runs once, whether called directly or from the destructor.
 */
#include "shell/session/KeyboardLink.h"

#include "device/channel/DeviceMessages.h"
#include "platform/core/EventLoop.h"

namespace lumetta {

core::LResult KeyboardLink::Owner::handleMessage(core::MessageId id, core::WParam wParam,
                                                 core::LParam lParam) {
    // The small owner window only records a removal: a plug message on channel 0 with no arrival
    // sets left, which keyboardLeft reads, and every message returns 0.
    if (id == WM_DEVICE_PLUG && wParam == 0 && lParam == 0) {
        left = true;
    }
    return 0;
}

KeyboardLink::KeyboardLink(const HidlinkApi& api, SessionHooks hooks, TextSink debugOutput)
    : channel_(api, 0), store_(std::make_unique<ProfileStore>()),
      saved_(std::make_unique<ProfileStore>()) {
    // Until setOwner names another window, plug and event messages reach the link's own small
    // window.
    channel_.setOwner(owner_.handle());
    // An empty sink is replaced by one that drops the text, so the channel always holds a
    // callable.
    channel_.setDebugOutput(debugOutput ? std::move(debugOutput) : [](std::string_view) {});
    if (hooks.log) {
        channel_.setLog(hooks.log);
    }
    // The default is set before the hooks move into the session, which calls it between profiles
    // during long passes.
    if (!hooks.dispatchPending) {
        hooks.dispatchPending = [] { core::EventLoop::pumpOne(); };
    }
    // Made last because it holds references to the channel and both stores; declared after them,
    // it is also destroyed before them.
    session_ = std::make_unique<DeviceSession>(channel_, *store_, *saved_, std::move(hooks));
}

KeyboardLink::~KeyboardLink() {
    // Puts the keyboard back however the program ends; after an earlier exit call this does
    // nothing.
    exit();
}

void KeyboardLink::setOwner(core::WindowHandle owner) {
    channel_.setOwner(owner);
}

bool KeyboardLink::open() {
    return channel_.Open();
}

bool KeyboardLink::setUp() {
    return session_->setUpArrival() == 0;
}

int KeyboardLink::exit(bool updaterStarted, bool firmwareCheckRequested) {
    // A second call returns 0 and sends nothing.
    if (exited_) {
        return 0;
    }
    exited_ = true;
    return session_->exitStep(updaterStarted, firmwareCheckRequested);
}

} // namespace lumetta
