/*
 * Takes each display event to a window: route sends pointer events to routeMouse, keys to
 * routeKey, text to routeChar and focus changes to focusEvent. Pointer events become screen points
 * and go first to a move drag in progress, then to the capturing window or the one under the
 * pointer; keys and characters go to the focus window, else the active one. Each message passes
 * through deliverInput, where the target and its ancestors may take it first. Every window is held
 * as a handle and looked up again after any dispatch, since a handler may destroy windows or
 * change focus and activation. setBackendCapture is the only place that changes the display's
 * mouse capture.
 */
#include "platform/ui/InputRouter.h"

#include "platform/os/Utf8.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/ReachablePlace.h"

#include <vector>

namespace lumetta::ui {

namespace {

// Any other value gives 0, which leaves buttons_ unchanged when it is set or cleared.
unsigned buttonFlag(MouseButton button) {
    switch (button) {
    case MouseButton::Left:
        return mk::LButton;
    case MouseButton::Right:
        return mk::RButton;
    case MouseButton::Middle:
        return mk::MButton;
    }
    return 0;
}

// Rests on the message numbers: up is down + 1, double-click down + 2; e.g. Right up is 0x0204 + 1
// = 0x0205, RButtonUp. Any button that is neither Left nor Right counts as Middle.
MessageId buttonMessage(MouseButton button, bool down, bool doubleClick) {
    MessageId base = button == MouseButton::Left    ? msg::LButtonDown
                     : button == MouseButton::Right ? msg::RButtonDown
                                                    : msg::MButtonDown;
    if (!down) {
        return base + 1;
    }
    return doubleClick ? base + 2 : base;
}

// The characters Windows makes of these keys.
char32_t charForKey(int key, unsigned modifiers) {
    switch (key) {
    case display::key::Back:
        return 8;
    case display::key::Tab:
        return 9;
    case display::key::Return:
        return 13;
    case display::key::Escape:
        return 27;
    default:
        break;
    }
    // Control with a letter gives 1 to 26: Control+C is key - LetterA = 2, plus 1 = 3. Other keys
    // give 0, meaning no character.
    bool letter = key >= display::key::LetterA && key < display::key::LetterA + 26;
    if (letter && (modifiers & display::modifier::Control) != 0) {
        return char32_t(key - display::key::LetterA + 1);
    }
    return 0;
}

} // namespace

InputRouter::InputRouter(Desktop& desktop, display::DisplayBackend& backend)
    : desktop_(desktop), backend_(backend) {}

Window* InputRouter::activeWindow() const {
    return desktop_.windowFromHandle(active_);
}

Window* InputRouter::focusWindow() const {
    return desktop_.windowFromHandle(focus_);
}

// A capture set with setCapture wins over the one taken by a button press.
Window* InputRouter::captureWindow() const {
    if (Window* w = desktop_.windowFromHandle(capture_)) {
        return w;
    }
    return desktop_.windowFromHandle(implicitCapture_);
}

Window* InputRouter::hoverWindow() const {
    return desktop_.windowFromHandle(hover_);
}

// --- what windows leave behind ---

void InputRouter::topLevelHidden(Window& window) {
    // Capture and hover held inside the hidden window go; focus and activation are left to the
    // caller.
    if (Window* c = captureWindow(); c != nullptr && c->isWithin(window)) {
        releaseCapture();
    }
    if (Window* hover = hoverWindow(); hover != nullptr && hover->isWithin(window)) {
        setHover(nullptr);
    }
}

void InputRouter::windowDisabled(Window& window) {
    if (Window* c = captureWindow(); c != nullptr && c->isWithin(window)) {
        releaseCapture();
    }
    // Only a disabled child loses the focus; a disabled top-level keeps its focus window.
    if (Window* f = focusWindow(); f != nullptr && f->isWithin(window) && !window.isTopLevel()) {
        setFocus(nullptr);
    }
    if (moveDrag_ && moveDrag_->window == window.handle()) {
        moveDrag_.reset();
    }
}

void InputRouter::forgetActive(Window& window) {
    if (active_ != window.handle()) {
        return;
    }
    active_ = {};
    if (Window* f = focusWindow(); f != nullptr && f->isWithin(window)) {
        focus_ = {};
    }
}

void InputRouter::topLevelDestroyed(Window& window) {
    // The destroyed native window is just forgotten, with no setMouseCapture call on it.
    if (captureNative_ == window.native_) {
        captureNative_ = 0;
    }
    if (moveDrag_ && moveDrag_->window == window.handle()) {
        moveDrag_.reset();
    }
}

// --- capture, focus, activation ---

void InputRouter::setBackendCapture(display::NativeWindowId native) {
    // The old native window is released before the new one is grabbed, so this router holds at
    // most one capture in the display.
    if (captureNative_ == native) {
        return;
    }
    if (captureNative_ != 0) {
        backend_.setMouseCapture(captureNative_, false);
    }
    captureNative_ = native;
    if (native != 0) {
        backend_.setMouseCapture(native, true);
    }
}

void InputRouter::setCapture(Window& window) {
    Window* old = desktop_.windowFromHandle(capture_);
    capture_ = window.handle();
    implicitCapture_ = {};
    // The display's capture goes to the top-level holding the window, and the implicit capture is
    // dropped so this window alone is the target.
    setBackendCapture(window.topLevel()->native_);
    // The old holder hears of it after the change, with the taker's handle; retaking one's own
    // capture sends nothing.
    if (old != nullptr && old != &window) {
        old->dispatch(msg::CaptureChanged, 0, handleParam(window.handle()));
    }
}

void InputRouter::releaseCapture() {
    Window* old = desktop_.windowFromHandle(capture_);
    capture_ = {};
    implicitCapture_ = {};
    // A move drag keeps the display's capture so it still gets the pointer's moves.
    if (!moveDrag_) {
        setBackendCapture(0);
    }
    if (old != nullptr) {
        old->dispatch(msg::CaptureChanged, 0, 0);
    }
}

void InputRouter::setFocus(Window* window) {
    if (window != nullptr && (!window->exists() || !window->isEnabled())) {
        return;
    }
    Window* old = focusWindow();
    if (old == window) {
        return;
    }
    if (window != nullptr) {
        Window* top = window->topLevel();
        // A window in a popup never takes the focus; the focus stays where it was.
        if (top->popup_) {
            return;
        }
        // Recorded before activating, because activate ends by focusing the new active window's
        // lastFocus_.
        top->lastFocus_ = window->handle();
        if (activeWindow() != top) {
            activate(top); // gives the focus to lastFocus_
            return;
        }
    }
    WindowHandle next = window != nullptr ? window->handle() : WindowHandle{};
    // Set before KillFocus goes out; a KillFocus handler may move the focus or destroy the next
    // window, so SetFocus goes only if both still hold.
    focus_ = next;
    if (old != nullptr) {
        old->dispatch(msg::KillFocus, WParam(next.value()), 0);
    }
    if (Window* now = desktop_.windowFromHandle(next); now != nullptr && focus_ == next) {
        now->dispatch(msg::SetFocus, old != nullptr ? WParam(old->handle().value()) : 0, 0);
    }
    updateTextInput();
}

void InputRouter::activate(Window* topLevel, bool tellDisplay) {
    Window* old = activeWindow();
    if (old == topLevel) {
        return;
    }
    // Popups and dead windows never become active.
    if (topLevel != nullptr && (topLevel->popup_ || !topLevel->exists())) {
        return;
    }
    WindowHandle next = topLevel != nullptr ? topLevel->handle() : WindowHandle{};
    active_ = next;
    if (topLevel != nullptr && tellDisplay) {
        backend_.activateWindow(topLevel->native_);
    }
    // A focus outside the new active window (or any, when activating none) is cleared before the
    // old window hears Activate 0.
    if (Window* f = focusWindow();
        f != nullptr && (topLevel == nullptr || !f->isWithin(*topLevel))) {
        focus_ = {};
        f->dispatch(msg::KillFocus, 0, 0);
    }
    if (old != nullptr) {
        old->dispatch(msg::Activate, 0, 0);
    }
    Window* now = desktop_.windowFromHandle(next);
    // The Activate handlers may have destroyed the new window or activated another; then this call
    // stops here.
    if (now == nullptr || active_ != next) {
        updateTextInput();
        return;
    }
    now->dispatch(msg::Activate, 1, 0);
    Window* want = desktop_.windowFromHandle(now->lastFocus_);
    // Falls back to the top-level itself when its last focus is gone, lies elsewhere or is
    // disabled.
    if (want == nullptr || !want->isWithin(*now) || !want->isEnabled()) {
        want = now;
    }
    if (active_ == next) {
        setFocus(want);
    }
    updateTextInput();
}

void InputRouter::updateTextInput() {
    Window* f = focusWindow();
    // Restarted on each call with the current caret, in top-level coordinates; stopped only if it
    // was started.
    bool want = f != nullptr && f->wantsTextInput();
    if (want) {
        Window* top = f->topLevel();
        gfx::Point off = f->offsetInTopLevel();
        backend_.startTextInput(top->native_, f->caretRect().translated(off.x, off.y));
    } else if (textInput_) {
        backend_.stopTextInput();
    }
    textInput_ = want;
}

void InputRouter::beginMoveDrag(Window& topLevel) {
    // Only while the left button is down, and only for a top-level window.
    if ((buttons_ & mk::LButton) == 0 || !topLevel.isTopLevel()) {
        return;
    }
    // When the display cannot move the window itself, the grab point, the window's top-left and
    // the work area are kept, and the capture taken so moves outside the window still arrive.
    if (backend_.capabilities().moveByDrag && backend_.beginMove(topLevel.native_)) {
        return;
    }
    moveDrag_ = MoveDrag{topLevel.handle(), cursor_, topLevel.rect_.topLeft(), backend_.workArea()};
    setBackendCapture(topLevel.native_);
}

// --- routing ---

unsigned InputRouter::keyFlags() const {
    // buttons_ already holds mk button bits, from buttonFlag.
    unsigned flags = buttons_;
    if ((modifiers_ & display::modifier::Shift) != 0) {
        flags |= mk::Shift;
    }
    if ((modifiers_ & display::modifier::Control) != 0) {
        flags |= mk::Control;
    }
    return flags;
}

bool InputRouter::route(const display::DisplayEvent& event) {
    using Type = display::DisplayEvent::Type;
    switch (event.type) {
    case Type::MouseMove:
    case Type::ButtonDown:
    case Type::ButtonUp:
    case Type::Wheel:
        routeMouse(event);
        return true;
    case Type::MouseLeft: {
        Window* window = desktop_.windowFromNative(event.window);
        // With a capture the captured window keeps getting moves, so leaving a native window drops
        // the hover only without one.
        if (Window* hover = hoverWindow(); hover != nullptr && window != nullptr &&
                                           hover->isWithin(*window) && captureWindow() == nullptr) {
            setHover(nullptr);
        }
        return true;
    }
    case Type::KeyDown:
    case Type::KeyUp:
        routeKey(event);
        return true;
    case Type::Text:
        // A text event may carry several characters; each goes out as its own Char.
        for (char32_t ch : os::utf8ToCodePoints(event.text)) {
            routeChar(ch);
        }
        return true;
    case Type::FocusGained:
    case Type::FocusLost:
        focusEvent(event);
        return true;
    default:
        return false;
    }
}

void InputRouter::focusEvent(const display::DisplayEvent& event) {
    Window* window = desktop_.windowFromNative(event.window);
    if (event.type == display::DisplayEvent::Type::FocusLost) {
        if (window != nullptr && activeWindow() == window) {
            activate(nullptr);
        }
        return;
    }
    // A window disabled by a modal dialog hands the activation to the dialog.
    if (window != nullptr && !window->isEnabled()) {
        // A null from enabledOwnedWindow activates nothing.
        window = desktop_.enabledOwnedWindow(*window);
    }
    if (window != nullptr) {
        activate(window);
    }
}

void InputRouter::setHover(Window* window) {
    Window* old = hoverWindow();
    if (old == window) {
        return;
    }
    hover_ = window != nullptr ? window->handle() : WindowHandle{};
    // MouseLeave is posted only to a window that asked for it, and once per request, as the flag
    // is cleared.
    if (old != nullptr && old->trackingLeave_) {
        old->trackingLeave_ = false;
        old->post(msg::MouseLeave);
    }
}

bool InputRouter::deliverInput(Window& target, MessageId id, WParam wParam, LParam lParam) {
    WindowHandle h = target.handle();
    // The target, then each ancestor, may take the message; if one does, or the target is
    // destroyed meanwhile, nothing is dispatched and false returns.
    for (Window* w = &target; w != nullptr; w = w->parent_) {
        if (w->preTranslateMessage(target, id, wParam, lParam)) {
            return false;
        }
        if (desktop_.windowFromHandle(h) == nullptr) {
            return false;
        }
    }
    target.dispatch(id, wParam, lParam);
    return true;
}

bool InputRouter::moveDragEvent(const display::DisplayEvent& event, gfx::Point screen) {
    if (!moveDrag_) {
        return false;
    }
    Window* window = desktop_.windowFromHandle(moveDrag_->window);
    if (window == nullptr) {
        moveDrag_.reset();
        return false;
    }
    using Type = display::DisplayEvent::Type;
    // The window keeps its offset from the pointer: start (100,50), grab (120,60), pointer
    // (150,90) gives (130,80), then pulled into the work area.
    if (event.type == Type::MouseMove) {
        // A window dragged off the screen could not be grabbed again; a modal one would leave
        // the program unusable.
        const gfx::Rect wanted =
            gfx::Rect::fromSize(moveDrag_->start.x + screen.x - moveDrag_->grab.x,
                                moveDrag_->start.y + screen.y - moveDrag_->grab.y,
                                window->size().width, window->size().height);
        window->moveTo(reachablePlace(wanted, moveDrag_->workArea));
    } else if (event.type == Type::ButtonUp && event.button == MouseButton::Left) {
        moveDrag_.reset();
        implicitCapture_ = {};
        // The implicit capture is already cleared here, so only a setCapture holder keeps the
        // display's capture.
        if (captureWindow() == nullptr) {
            setBackendCapture(0);
        }
    }
    // While a drag lasts it takes every pointer event, presses and wheel included.
    return true;
}

void InputRouter::routeMouse(const display::DisplayEvent& event) {
    using Type = display::DisplayEvent::Type;
    Window* from = desktop_.windowFromNative(event.window);
    gfx::Point screen = event.point;
    if (from != nullptr) {
        // event.point is relative to the native window; with no known window it is used as given.
        screen = {from->rect_.left + event.point.x, from->rect_.top + event.point.y};
    }
    cursor_ = screen;
    modifiers_ = event.modifiers;
    unsigned flag = buttonFlag(event.button);
    if (event.type == Type::ButtonDown) {
        buttons_ |= flag;
    } else if (event.type == Type::ButtonUp) {
        buttons_ &= ~flag;
    }
    if (moveDragEvent(event, screen)) {
        return;
    }
    Window* under = desktop_.windowAt(screen);
    setHover(under);
    Window* target = captureWindow();
    // A window whose top-level is disabled, as by a modal dialog, gets no pointer input.
    if (target == nullptr && under != nullptr && under->topLevel()->isEnabled()) {
        target = under;
    }
    WindowHandle targetHandle = target != nullptr ? target->handle() : WindowHandle{};
    if (target != nullptr) {
        switch (event.type) {
        case Type::MouseMove:
            deliverInput(*target, msg::MouseMove, keyFlags(),
                         packPoint(target->screenToClient(screen)));
            break;
        case Type::ButtonDown: {
            // The pressed window keeps the pointer until all buttons are up, so its release
            // arrives even outside it.
            if (captureWindow() == nullptr) {
                implicitCapture_ = targetHandle;
                setBackendCapture(target->topLevel()->native_);
            }
            Window* top = target->topLevel();
            if (!top->popup_ && activeWindow() != top) {
                activate(top);
            }
            // Looked up again, as activating may have destroyed it.
            target = desktop_.windowFromHandle(targetHandle);
            if (target != nullptr) {
                // A double click the window does not accept arrives as a plain press.
                bool dbl = event.clicks == 2 && target->acceptsDoubleClicks();
                deliverInput(*target, buttonMessage(event.button, true, dbl), keyFlags(),
                             packPoint(target->screenToClient(screen)));
            }
            break;
        }
        case Type::ButtonUp:
            deliverInput(*target, buttonMessage(event.button, false, false), keyFlags(),
                         packPoint(target->screenToClient(screen)));
            break;
        case Type::Wheel:
            // Unlike the other mouse messages, the wheel carries a screen point.
            deliverInput(*target, msg::MouseWheel, makeWParam(int(keyFlags()), event.wheelDelta),
                         packPoint(screen));
            break;
        default:
            break;
        }
    }
    // Releasing the last button ends the implicit capture, and the display's too unless setCapture
    // holds one.
    if (event.type == Type::ButtonUp && buttons_ == 0) {
        implicitCapture_ = {};
        if (desktop_.windowFromHandle(capture_) == nullptr) {
            setBackendCapture(0);
        }
    }
    // The target chooses the cursor even outside itself; the display hears only of changes.
    Window* shown = desktop_.windowFromHandle(targetHandle);
    display::Cursor cursor =
        shown != nullptr ? shown->cursorAt(shown->screenToClient(screen)) : display::Cursor::Arrow;
    if (cursor != shownCursor_) {
        shownCursor_ = cursor;
        backend_.setCursor(cursor);
    }
}

void InputRouter::routeKey(const display::DisplayEvent& event) {
    modifiers_ = event.modifiers;
    Window* target = focusWindow();
    if (target == nullptr) {
        target = activeWindow();
    }
    if (target == nullptr || !target->topLevel()->isEnabled()) {
        return;
    }
    if (event.type == display::DisplayEvent::Type::KeyUp) {
        deliverInput(*target, msg::KeyUp, WParam(event.key), LParam(0xC0000001));
        return;
    }
    // Bit 30 marks a repeat; the low bits give a count of 1.
    LParam flags = 1 | (event.repeat ? LParam(1) << 30 : 0);
    // A key taken by a pre-translate, or whose target died, makes no character.
    if (!deliverInput(*target, msg::KeyDown, WParam(event.key), flags)) {
        return;
    }
    // These keys go on to the target as characters after their KeyDown.
    if (char32_t ch = charForKey(event.key, event.modifiers); ch != 0) {
        routeChar(ch);
    }
}

void InputRouter::routeChar(char32_t ch) {
    Window* target = focusWindow();
    if (target == nullptr) {
        target = activeWindow();
    }
    if (target == nullptr || !target->topLevel()->isEnabled()) {
        return;
    }
    deliverInput(*target, msg::Char, WParam(ch), 1);
}

} // namespace lumetta::ui
