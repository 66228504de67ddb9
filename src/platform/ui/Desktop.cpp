/*
 * Implements the desktop. It installs itself as the thread's current desktop and as the message
 * queue's backend and clock source. It maps window handles and native ids to Window objects, keeps
 * the stacking order of top-level windows in stack_, and turns display events into window
 * messages. Windows call in when they are created, shown, moved, minimised or destroyed; those
 * paths tell the backend, update the stack and the input router, and have the compositor refresh
 * translucent windows. Every bottom-to-top walk goes through topLevelWindows, which lists the
 * ordinary windows first and then the topmost band, each group in stack_ order.
 */
#include "platform/ui/Desktop.h"

#include "platform/core/EventLoop.h"
#include "platform/core/MessageQueue.h"

#include <algorithm>

namespace lumetta::ui {

namespace {

// One desktop per thread; it is set by the constructor and cleared by the destructor only while it
// still points at that desktop.
thread_local Desktop* currentDesktop = nullptr;

} // namespace

Desktop::Desktop(std::unique_ptr<display::DisplayBackend> backend)
    : backend_(std::move(backend)), input_(*this, *backend_), compositor_(*this, *backend_) {
    currentDesktop = this;
    core::MessageQueue& queue = core::MessageQueue::current();
    // From here on, the queue's timers use the display's clock and its waits go through
    // waitForEvents.
    queue.setClock(backend_->clock());
    queue.setBackend(this);
}

Desktop::~Desktop() {
    // Windows still alive lose their native windows now; their objects may outlive us.
    for (Window* w : topLevelWindows()) {
        w->destroyWindow();
    }
    core::MessageQueue& queue = core::MessageQueue::current();
    queue.setBackend(nullptr);
    // The steady clock is put back for loops that run without a desktop.
    queue.setClock(core::Clock::steady());
    if (currentDesktop == this) {
        currentDesktop = nullptr;
    }
}

Desktop* Desktop::current() {
    return currentDesktop;
}

// --- loop backend ---

void Desktop::waitForEvents(std::optional<core::Duration> timeout) {
    backend_->waitEvents(timeout);
}

void Desktop::wake() {
    backend_->wake();
}

bool Desktop::dispatchEvents() {
    // One event per turn, so that posted messages and events interleave as they came.
    display::DisplayEvent event;
    // False means nothing is queued, which tells the loop this turn found no event.
    if (!backend_->pollEvent(event)) {
        return false;
    }
    handleEvent(event);
    return true;
}

bool Desktop::processPending() {
    bool any = false;
    // Pumps until nothing is left, then paints; the paint is not counted in the result.
    while (core::EventLoop::pumpOne()) {
        any = true;
    }
    paintPending();
    return any;
}

// --- windows ---

void Desktop::registerWindow(Window& window) {
    // A second registration with the same handle value overwrites the first.
    byHandle_[window.handle().value()] = &window;
}

void Desktop::unregisterWindow(Window& window) {
    byHandle_.erase(window.handle().value());
}

Window* Desktop::windowFromHandle(WindowHandle handle) const {
    auto it = byHandle_.find(handle.value());
    return it == byHandle_.end() ? nullptr : it->second;
}

Window* Desktop::windowFromNative(display::NativeWindowId native) const {
    auto it = byNative_.find(native);
    return it == byNative_.end() ? nullptr : it->second;
}

std::vector<Window*> Desktop::topLevelWindows() const {
    std::vector<Window*> out;
    // Two passes put the topmost band last. Example: stack [A (topmost), B, C] gives [B, C, A].
    // Handles with no registered window are skipped.
    for (bool topmost : {false, true}) {
        for (WindowHandle h : stack_) {
            Window* w = windowFromHandle(h);
            if (w != nullptr && w->topmost_ == topmost) {
                out.push_back(w);
            }
        }
    }
    return out;
}

// The highest top-level window that answers `matches`.
Window* Desktop::findTopLevel(const std::function<bool(const Window&)>& matches) const {
    // Walked from the end, so the highest match wins.
    auto all = topLevelWindows();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (matches(**it)) {
            return *it;
        }
    }
    return nullptr;
}

Window* Desktop::findWindow(const std::string& title) const {
    return findTopLevel([&title](const Window& w) { return w.title() == title; });
}

Window* Desktop::findWindowByRole(const std::string& role) const {
    return findTopLevel([&role](const Window& w) { return w.role() == role; });
}

void Desktop::setApplicationIdentity(const std::string& name, const std::string& className,
                                     std::vector<gfx::Surface> icons) {
    backend_->setApplicationClass(name, className);
    programIcons_ = std::move(icons);
}

void Desktop::applyIcons(Window& window) {
    // The window's own icons, else the program's; popups get none, and nothing is sent when both
    // lists are empty.
    const std::vector<gfx::Surface>& icons = window.icons_.empty() ? programIcons_ : window.icons_;
    if (!icons.empty() && !window.popup_) {
        backend_->setWindowIcons(window.native_, icons);
    }
}

Window* Desktop::windowAt(gfx::Point screen) const {
    auto all = topLevelWindows();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        Window* w = *it;
        if (!w->visible_ || w->minimized_) {
            continue;
        }
        // Screen point turned into coordinates relative to the window's top-left before the hit
        // test; childAt then descends to the deepest child.
        gfx::Point local{screen.x - w->rect_.left, screen.y - w->rect_.top};
        if (w->hitTest(local)) {
            return w->childAt(local);
        }
    }
    return nullptr;
}

void Desktop::topLevelCreated(Window& window, const CreateParams& params) {
    display::WindowSpec desc;
    desc.rect = params.rect;
    desc.title = params.title;
    desc.popup = params.popup;
    desc.topmost = params.topmost;
    if (Window* owner = window.owner()) {
        // The owner's native id goes to the display, so it can keep the owned window above it.
        desc.owner = owner->native_;
    }
    window.native_ = backend_->createWindow(desc);
    // When createWindow returns 0 there is no native mapping, role or icons, yet the handle still
    // joins the stack below.
    if (window.native_ != 0) {
        byNative_[window.native_] = &window;
        if (!window.role_.empty()) {
            backend_->setWindowRole(window.native_, window.role_);
        }
        applyIcons(window);
    }
    stack_.push_back(window.handle());
}

Window* Desktop::enabledOwnedWindow(Window& owner) const {
    auto all = topLevelWindows();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        Window* w = *it;
        // The highest visible, non-popup owned window; when it is disabled itself, the search
        // continues into the windows it owns, so a chain of modal dialogs leads to the last one.
        if (w->owner_ == owner.handle() && w->visible_ && !w->popup_) {
            return w->isEnabled() ? w : enabledOwnedWindow(*w);
        }
    }
    return nullptr;
}

void Desktop::destroyOwned(Window& owner) {
    for (Window* w : topLevelWindows()) {
        // Iterates a copy, so windows can leave stack_ as they are destroyed.
        if (w->owner_ == owner.handle()) {
            w->destroyWindow();
        }
    }
}

void Desktop::topLevelDestroyed(Window& window) {
    WindowHandle h = window.handle();
    // Leaves the stack first, so nextActive and the compositor no longer see the dying window.
    std::erase(stack_, h);
    compositor_.forget(window);
    input_.topLevelDestroyed(window);
    if (window.native_ != 0) {
        backend_->destroyWindow(window.native_);
        byNative_.erase(window.native_);
    }
    if (activeWindow() == &window) {
        // No activation news for a window on its way out.
        input_.forgetActive(window);
        // Focus is chosen among the remaining windows; nextActive also excludes `leaving` itself.
        handFocusOn(window);
        input_.updateTextInput();
    }
    // Whatever the window covered shows again, so composed windows are refreshed.
    compositor_.recomposeAll();
}

void Desktop::showTopLevel(Window& window, bool visible) {
    window.visible_ = visible;
    if (visible) {
        raiseTopLevel(window);
        // The native window is activated on show unless it is a popup.
        backend_->showWindow(window.native_, true, !window.popup_);
        if (!window.popup_) {
            input_.activate(&window, false);
        }
        window.invalidate();
        return;
    }
    backend_->showWindow(window.native_, false, false);
    // Pending damage is dropped so a hidden window is not painted.
    window.dirty_ = gfx::Region();
    input_.topLevelHidden(window);
    if (activeWindow() == &window) {
        handFocusOn(window);
    }
    compositor_.recomposeAll();
}

void Desktop::topLevelMoved(Window& window, const gfx::Rect& old) {
    backend_->setWindowRect(window.native_, window.rect_);
    // After a size change, the content surface and the dirty region no longer fit, so both are
    // reset before invalidating; a plain move keeps the pixels.
    if (old.size() != window.rect_.size()) {
        window.content_ = gfx::Surface();
        window.dirty_ = gfx::Region();
        window.invalidate();
    }
    compositor_.recomposeAll();
}

void Desktop::minimizeTopLevel(Window& window) {
    // minimized_ changes only when the display reports it, in handleEvent.
    backend_->minimizeWindow(window.native_);
    if (activeWindow() == &window) {
        handFocusOn(window);
    }
}

void Desktop::restoreTopLevel(Window& window) {
    backend_->restoreWindow(window.native_);
    raiseTopLevel(window);
    if (window.visible_ && !window.popup_) {
        input_.activate(&window);
    }
}

// --- stacking ---

void Desktop::raiseTopLevel(Window& window) {
    raiseInStack(window);
    restack();
}

// Owned windows stay above their owner: they rise with it, in the order they had.
void Desktop::raiseInStack(Window& window) {
    WindowHandle h = window.handle();
    std::erase(stack_, h);
    stack_.push_back(h);
    std::vector<Window*> owned;
    for (WindowHandle o : stack_) {
        if (Window* w = windowFromHandle(o); w != nullptr && w != &window && w->owner_ == h) {
            owned.push_back(w);
        }
    }
    for (Window* w : owned) {
        raiseInStack(*w);
    }
}

void Desktop::restack() {
    // The full bottom-to-top order, topmost band last, goes to the display; windows without a
    // native id are left out.
    std::vector<display::NativeWindowId> order;
    for (Window* w : topLevelWindows()) {
        if (w->native_ != 0) {
            order.push_back(w->native_);
        }
    }
    backend_->restackWindows(order);
}

// --- where the focus goes when the active window does ---

// To the owner when it can take the focus, else to the highest window that can. A window
// disabled by a modal dialog passes it on to that dialog; with none, it takes the focus itself
// and has it when it is enabled again.
Window* Desktop::nextActive(const Window& leaving) const {
    // A window that is dying, hidden, minimised, a popup, or without a native id cannot take the
    // focus.
    auto canTake = [&](const Window* w) {
        return w != nullptr && w != &leaving && !w->destroying_ && w->visible_ && !w->minimized_ &&
               !w->popup_ && w->native_ != 0;
    };
    Window* next = windowFromHandle(leaving.owner_);
    if (!canTake(next)) {
        next = nullptr;
        auto all = topLevelWindows();
        for (auto it = all.rbegin(); next == nullptr && it != all.rend(); ++it) {
            if (canTake(*it)) {
                next = *it;
            }
        }
    }
    if (next != nullptr && !next->isEnabled()) {
        // A dialog replaces the disabled candidate only when it can take the focus itself;
        // otherwise the disabled window keeps it.
        if (Window* dialog = enabledOwnedWindow(*next); canTake(dialog)) {
            next = dialog;
        }
    }
    return next;
}

void Desktop::handFocusOn(Window& leaving) {
    input_.activate(nextActive(leaving));
}

// --- events ---

void Desktop::handleEvent(const display::DisplayEvent& event) {
    // The input router looks first, and events it consumes never reach the cases below.
    if (input_.route(event)) {
        return;
    }
    using Type = display::DisplayEvent::Type;
    Window* window = windowFromNative(event.window);
    if (window == nullptr) {
        return;
    }
    switch (event.type) {
    case Type::CloseRequested:
        // Not msg::Close itself: a window that asks before it closes tells the two apart.
        window->post(msg::SysCommand, sc::Close);
        return;
    case Type::Moved:
        // The size is kept and rect_ is updated before Move is dispatched, so the handler sees the
        // new position.
        window->rect_ = gfx::Rect::fromSize(event.point.x, event.point.y, window->rect_.width(),
                                            window->rect_.height());
        window->dispatch(msg::Move, 0, packPoint(event.point));
        return;
    case Type::Minimized:
        // These guards mean repeated reports send no duplicate Size messages.
        if (!window->minimized_) {
            window->minimized_ = true;
            window->dispatch(msg::Size, kSizeMinimized, 0);
        }
        return;
    case Type::Restored:
        if (window->minimized_) {
            window->minimized_ = false;
            window->dispatch(msg::Size, kSizeRestored,
                             packPoint({window->rect_.width(), window->rect_.height()}));
            // A restored window is repainted.
            window->invalidate();
        }
        return;
    case Type::Exposed:
        window->invalidate();
        return;
    default:
        return;
    }
}

} // namespace lumetta::ui
