#include "platform/display/sdl/WindowManagement.h"

#include "platform/display/sdl/SdlKeys.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

namespace lumetta::display {

namespace {

// How long a window manager may take to follow a focus request.
constexpr std::uint64_t kManagerFocusMs = 500;
// While the window manager moves a window, how often the display looks for the button's release.
constexpr int kMoveWatchMs = 20;

} // namespace

WindowManagement::WindowManagement(X11Extras& x11, SdlWindows& windows, Emit emit)
    : x11_(x11), windows_(windows), emit_(std::move(emit)) {
    lookForManager();
}

void WindowManagement::lookForManager() {
    managed_ = x11_.windowManagerRunning();
}

void WindowManagement::added(NativeWindowId window) {
    order_.push_back(window);
}

void WindowManagement::removed(NativeWindowId window) {
    std::erase(order_, window);
    if (moving_ == window) {
        moving_ = 0;
    }
    // The layer says which window takes the focus instead.
    if (active_ == window) {
        active_ = 0;
    }
}

// SDL waits without a limit for the manager to map a window it shows, and a manager that is
// still starting up can drop the request, leaving the window unmapped and the program stuck. The
// map is asked for here, again when nothing happened, so that SDL finds the window mapped and does
// not wait; a manager that never maps it leaves it hidden instead of hanging the program.
bool WindowManagement::mappedByManager(SdlWindow& n) {
    constexpr int kAttempts = 3;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (x11_.mapAndWait(n.xwindow, std::chrono::seconds(2))) {
            return true;
        }
    }
    std::fprintf(stderr, "display: the window manager did not map a window\n");
    return false;
}

// X has no windows of size zero, so an empty one is kept off the screen instead.
void WindowManagement::updateMapping(SdlWindow& n, bool activating) {
    bool want = n.visible && !n.minimized && !n.rect.empty();
    if (!n.visible) {
        n.activateWhenMapped = false;
    }
    if (want == n.mapped) {
        return;
    }
    n.mapped = want;
    if (want) {
        // Without a manager SDL focuses every window it shows; showing is not activating, so
        // the focus goes back where it was unless the window takes it now.
        bool giveBack = !managed_ && !activating && !n.activateWhenMapped;
        XWindowId holder = giveBack ? x11_.focusedWindow() : 0;
        if (managed_ && !mappedByManager(n)) {
            n.mapped = false;
            return;
        }
        SDL_ShowWindow(n.sdl);
        if (giveBack) {
            focusSerial_ = x11_.focusTo(holder);
        }
        // The server asks for the pixels (Exposed) once the window is on the screen.
        applyStacking();
        if (n.activateWhenMapped) {
            activate(n);
        }
        return;
    }
    n.activateWhenMapped = false;
    SDL_HideWindow(n.sdl);
    // The focus the server takes back with the window is no news: the layer asks for it anew.
    if (active_ == n.id) {
        active_ = 0;
    }
}

void WindowManagement::restack(const std::vector<NativeWindowId>& bottomToTop) {
    std::vector<NativeWindowId> named;
    for (NativeWindowId id : bottomToTop) {
        if (windows_.find(id) != nullptr &&
            std::find(named.begin(), named.end(), id) == named.end()) {
            named.push_back(id);
        }
    }
    std::erase_if(order_, [&](NativeWindowId id) {
        return std::find(named.begin(), named.end(), id) != named.end();
    });
    order_.insert(order_.end(), named.begin(), named.end());
    applyStacking();
}

// Puts the X windows in the order the layer gave. A window manager stacks managed windows
// itself (it keeps owned windows and topmost ones in place); it is only asked to raise them in
// that order, and our unmanaged pop-ups with them.
void WindowManagement::applyStacking() {
    std::vector<XWindowId> topToBottom;
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        const SdlWindow* n = windows_.find(*it);
        if (n != nullptr && n->mapped) {
            topToBottom.push_back(n->xwindow);
        }
    }
    if (topToBottom.empty()) {
        return;
    }
    if (!managed_) {
        x11_.restack(topToBottom);
        return;
    }
    for (auto it = topToBottom.rbegin(); it != topToBottom.rend(); ++it) {
        x11_.raise(*it);
    }
}

void WindowManagement::minimize(SdlWindow& n) {
    if (n.minimized || n.popup) {
        return;
    }
    if (managed_) {
        // The manager's notice makes it minimised for the layer.
        SDL_MinimizeWindow(n.sdl);
        return;
    }
    // Nothing to iconify into: the window leaves the screen until it is restored.
    n.minimized = true;
    emit_(windowEvent(DisplayEvent::Type::Minimized, n));
    updateMapping(n);
}

void WindowManagement::restore(SdlWindow& n) {
    if (managed_) {
        SDL_RestoreWindow(n.sdl);
        return;
    }
    if (!n.minimized) {
        return;
    }
    n.minimized = false;
    emit_(windowEvent(DisplayEvent::Type::Restored, n));
    updateMapping(n);
}

// The program's own requests are not reported back (it knows; a late echo would undo a later
// request); changes the display makes on its own are.
void WindowManagement::activate(SdlWindow& n) {
    if (n.popup) {
        return;
    }
    if (!n.mapped) {
        n.activateWhenMapped = n.visible;
        return;
    }
    n.activateWhenMapped = false;
    if (managed_) {
        // Asks the manager, which may refuse; its focus notice then tells. The manager acts in
        // its own time, so notices made meanwhile carry no older serial: until ours comes (or
        // the manager has had time enough), notices for other windows are its juggling.
        focusSerial_ = x11_.nextSerial();
        focusRequest_ = n.id;
        focusRequestTicks_ = SDL_GetTicks64();
        SDL_RaiseWindow(n.sdl);
    } else {
        focusSerial_ = x11_.focus(n.xwindow);
    }
    active_ = n.id;
}

// While the manager works through our focus requests it moves the focus to and fro; its notices
// are left alone then, and where the focus ended up is looked up once it has had its time.
bool WindowManagement::awaitingManager() const {
    return focusRequest_ != 0 && SDL_GetTicks64() - focusRequestTicks_ <= kManagerFocusMs;
}

void WindowManagement::settleFocus() {
    if (focusRequest_ == 0 || awaitingManager()) {
        return;
    }
    focusRequest_ = 0;
    SdlWindow* holder = windows_.findX(x11_.focusedWindow());
    NativeWindowId now = holder != nullptr && !holder->popup ? holder->id : 0;
    if (now == active_) {
        return;
    }
    if (const SdlWindow* old = windows_.find(active_)) {
        emit_(windowEvent(DisplayEvent::Type::FocusLost, *old));
    }
    active_ = now;
    if (holder != nullptr && now != 0) {
        emit_(windowEvent(DisplayEvent::Type::FocusGained, *holder));
    }
}

void WindowManagement::focusChanged(const XFocusChange& change) {
    SdlWindow* n = windows_.findX(change.window);
    // Changes made before our latest request took effect are history; popups never hold the
    // focus for the program (SDL focuses whatever it shows when no manager runs).
    if (n == nullptr || n->popup || change.serial < focusSerial_ || awaitingManager()) {
        return;
    }
    if (!change.gained) {
        if (active_ == n->id) {
            active_ = 0;
            emit_(windowEvent(DisplayEvent::Type::FocusLost, *n));
        }
        return;
    }
    // The echo of our own request is no news.
    if (active_ == n->id) {
        return;
    }
    if (const SdlWindow* old = windows_.find(active_)) {
        emit_(windowEvent(DisplayEvent::Type::FocusLost, *old));
    }
    active_ = n->id;
    emit_(windowEvent(DisplayEvent::Type::FocusGained, *n));
}

bool WindowManagement::beginMove(SdlWindow& n, const std::function<void()>& releaseGrab) {
    if (n.popup || !n.mapped) {
        return false;
    }
    lookForManager();
    if (!x11_.windowManagerMoves()) {
        return false;
    }
    X11Extras::Pointer pointer = x11_.queryPointer();
    if ((pointer.buttons & X11Extras::kButton1Mask) == 0) {
        return false;
    }
    // The press that started this was taken by the layer, so SDL's hit test never saw it. A
    // press of our own, answered "draggable" once, lets SDL hand the move to the manager; the
    // manager then holds the pointer, so ours must go.
    releaseGrab();
    n.moveArmed = true;
    x11_.sendLeftPress(n.xwindow, pointer.root,
                       {pointer.root.x - n.rect.left, pointer.root.y - n.rect.top});
    moving_ = n.id;
    // Handled now rather than at the next turn of the loop, so the manager takes over while
    // the pointer is still where the press was.
    x11_.sync();
    SDL_PumpEvents();
    return true;
}

// The manager takes the release that ends its move; the layer still waits for it.
void WindowManagement::checkMoveEnded() {
    if (moving_ == 0) {
        return;
    }
    X11Extras::Pointer pointer = x11_.queryPointer();
    if ((pointer.buttons & X11Extras::kButton1Mask) != 0) {
        return;
    }
    SdlWindow* n = windows_.find(moving_);
    moving_ = 0;
    if (n == nullptr) {
        return;
    }
    n->moveArmed = false;
    DisplayEvent e = windowEvent(DisplayEvent::Type::ButtonUp, *n);
    e.point = {pointer.root.x - n->rect.left, pointer.root.y - n->rect.top};
    e.button = MouseButton::Left;
    e.modifiers = modifiersFromX11(pointer.buttons);
    emit_(std::move(e));
}

void WindowManagement::settle() {
    checkMoveEnded();
    settleFocus();
}

std::optional<core::Duration> WindowManagement::nextLook() const {
    std::optional<core::Duration> look;
    if (moving_ != 0) {
        look = std::chrono::milliseconds(kMoveWatchMs);
    }
    if (focusRequest_ != 0) {
        // Back in time to look where the manager put the focus.
        std::uint64_t elapsed = SDL_GetTicks64() - focusRequestTicks_;
        core::Duration left = std::chrono::milliseconds(
            elapsed > kManagerFocusMs ? 0 : kManagerFocusMs - elapsed + 1);
        look = look ? std::min(*look, left) : left;
    }
    return look;
}

} // namespace lumetta::display
