/*
 * An in-memory display for tests. Windows are records with pixel surfaces in a map, and order_
 * keeps their stacking from bottom to top. A queue of events is fed by simulated input (move,
 * press, keyDown, typeText, requestClose), by minimizing and restoring, and by focus changes a
 * press makes. All state is under mutex_: each input method pushes its event and then notifies
 * wakeup_, so a blocked waitEvents returns. waitEvents also runs test steps queued by whenIdle,
 * one per call, and with a manual clock it advances time instead of blocking. composeScreen and
 * windowAt read the stack and honour shapes, alpha and colour key only where the configured
 * capabilities say the display does them.
 */
#include "platform/display/headless/HeadlessDisplay.h"

#include "platform/gfx/Painter.h"

#include <algorithm>
#include <cstdlib>

namespace lumetta::display {

namespace {

using gfx::Pixel;

// Source over destination with the source's own alpha further scaled by alpha.
Pixel blendOver(Pixel dst, Pixel src, std::uint8_t alpha) {
    // Fast path: an opaque source under full alpha simply replaces the destination.
    if (alpha == 255 && gfx::pixelAlpha(src) == 255) {
        return src;
    }
    // Colour channels are scaled only by `alpha`, never by the source's own alpha, so they are
    // taken as already multiplied by it.
    auto scale = [&](std::uint8_t c) { return gfx::multiplyAlpha(c, alpha); };
    std::uint8_t sa = scale(gfx::pixelAlpha(src));
    std::uint8_t inv = std::uint8_t(255 - sa);
    auto mix = [&](std::uint8_t s, std::uint8_t d) {
        // Two rounded multiplies can sum past 255, so the sum is capped there.
        unsigned v = unsigned(scale(s)) + gfx::multiplyAlpha(d, inv);
        return std::uint8_t(std::min(v, 255u));
    };
    return gfx::makePixel(mix(gfx::pixelAlpha(src), gfx::pixelAlpha(dst)),
                          mix(gfx::pixelRed(src), gfx::pixelRed(dst)),
                          mix(gfx::pixelGreen(src), gfx::pixelGreen(dst)),
                          mix(gfx::pixelBlue(src), gfx::pixelBlue(dst)));
}

DisplayEvent windowEvent(DisplayEvent::Type type, NativeWindowId window) {
    DisplayEvent e;
    e.type = type;
    e.window = window;
    return e;
}

DisplayEvent keyEvent(DisplayEvent::Type type, NativeWindowId window, int key, unsigned modifiers) {
    DisplayEvent e = windowEvent(type, window);
    e.key = key;
    e.modifiers = modifiers;
    return e;
}

unsigned buttonBit(MouseButton button) {
    return 1u << unsigned(button);
}

// Pressing or releasing a modifier key itself sets or clears its own bit in the modifiers.
unsigned modifierOf(int key) {
    switch (key) {
    case key::Shift:
        return modifier::Shift;
    case key::Control:
        return modifier::Control;
    case key::Alt:
        return modifier::Alt;
    default:
        return 0;
    }
}

} // namespace

HeadlessDisplay::HeadlessDisplay() : HeadlessDisplay(Options{}) {}

HeadlessDisplay::HeadlessDisplay(Options options) : options_(options) {}

HeadlessDisplay::~HeadlessDisplay() = default;

// An injected clock lets tests control time; it also stamps presses for double-click timing.
core::Clock& HeadlessDisplay::clock() {
    if (options_.clock != nullptr) {
        return *options_.clock;
    }
    return core::Clock::steady();
}

HeadlessDisplay::Native* HeadlessDisplay::find(NativeWindowId window) {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}

const HeadlessDisplay::Native* HeadlessDisplay::find(NativeWindowId window) const {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}

NativeWindowId HeadlessDisplay::createWindow(const WindowSpec& desc) {
    std::lock_guard lock(mutex_);
    // Ids come from a counter that only grows here, so a destroyed window's id is not handed out
    // again by this code.
    NativeWindowId id = nextId_++;
    Native native;
    native.info.id = id;
    native.info.title = desc.title;
    native.info.rect = desc.rect;
    native.info.owner = desc.owner;
    native.info.popup = desc.popup;
    native.info.topmost = desc.topmost;
    native.info.applicationClass = applicationClass_;
    native.pixels = gfx::Surface(desc.rect.width(), desc.rect.height());
    windows_.emplace(id, std::move(native));
    // A new window goes on top of the stack.
    order_.push_back(id);
    return id;
}

void HeadlessDisplay::destroyWindow(NativeWindowId window) {
    std::lock_guard lock(mutex_);
    // An unknown id returns before any state is touched.
    if (windows_.erase(window) == 0) {
        return;
    }
    // Clears every reference to the window so later events do not name it. No FocusLost or
    // MouseLeft is pushed.
    std::erase(order_, window);
    if (capture_ == window) {
        capture_ = 0;
    }
    if (pointerWindow_ == window) {
        pointerWindow_ = 0;
    }
    if (active_ == window) {
        active_ = 0;
    }
}

void HeadlessDisplay::setWindowTitle(NativeWindowId window, const std::string& title) {
    std::lock_guard lock(mutex_);
    if (Native* n = find(window)) {
        n->info.title = title;
    }
}

void HeadlessDisplay::setWindowRect(NativeWindowId window, const gfx::Rect& rect) {
    std::lock_guard lock(mutex_);
    Native* n = find(window);
    if (n == nullptr) {
        return;
    }
    // A pure move keeps the pixels; only a new size replaces the surface, whose pixels the
    // interface leaves undefined.
    if (rect.size() != n->info.rect.size()) {
        n->pixels = gfx::Surface(rect.width(), rect.height());
    }
    n->info.rect = rect;
}

void HeadlessDisplay::showWindow(NativeWindowId window, bool visible, bool activate) {
    std::lock_guard lock(mutex_);
    Native* n = find(window);
    // Showing an already visible window with activate still gives it the focus.
    if (n == nullptr || n->info.visible == visible) {
        if (n != nullptr && visible && activate) {
            activateLocked(window, false);
        }
        return;
    }
    n->info.visible = visible;
    if (visible) {
        if (activate) {
            activateLocked(window, false);
        }
        return;
    }
    // Hiding drops pointer and focus silently, since focus events never echo the program's own
    // requests.
    if (pointerWindow_ == window) {
        pointerWindow_ = 0;
    }
    if (active_ == window) {
        active_ = 0;
    }
}

void HeadlessDisplay::restackWindows(const std::vector<NativeWindowId>& bottomToTop) {
    std::lock_guard lock(mutex_);
    std::vector<NativeWindowId> named;
    for (NativeWindowId id : bottomToTop) {
        // Unknown and repeated ids are skipped, keeping the first occurrence. Example: order_
        // [1,2,3] with bottomToTop [3,1,3,9] gives named [3,1], then [2] after the erase, and
        // [2,3,1] in the end.
        if (find(id) != nullptr && std::find(named.begin(), named.end(), id) == named.end()) {
            named.push_back(id);
        }
    }
    std::erase_if(order_, [&](NativeWindowId id) {
        return std::find(named.begin(), named.end(), id) != named.end();
    });
    order_.insert(order_.end(), named.begin(), named.end());
}

void HeadlessDisplay::setTopmost(NativeWindowId window, bool topmost) {
    std::lock_guard lock(mutex_);
    if (Native* n = find(window)) {
        n->info.topmost = topmost;
    }
}

void HeadlessDisplay::minimizeWindow(NativeWindowId window) {
    std::lock_guard lock(mutex_);
    Native* n = find(window);
    if (n == nullptr || n->info.minimized) {
        return;
    }
    n->info.minimized = true;
    // Minimizing is reported as an event. The focus is dropped without a FocusLost, and the window
    // stays in the stack.
    pushLocked(windowEvent(DisplayEvent::Type::Minimized, window));
    if (active_ == window) {
        active_ = 0;
    }
}

void HeadlessDisplay::restoreWindow(NativeWindowId window) {
    std::lock_guard lock(mutex_);
    Native* n = find(window);
    if (n == nullptr || !n->info.minimized) {
        return;
    }
    n->info.minimized = false;
    pushLocked(windowEvent(DisplayEvent::Type::Restored, window));
}

void HeadlessDisplay::activateWindow(NativeWindowId window) {
    std::lock_guard lock(mutex_);
    activateLocked(window, false);
}

// `report` is true for changes the display makes on its own (a press), which push FocusLost and
// FocusGained. A program request pushes nothing and discards queued focus news. Hidden windows,
// popups and the already active window are left as they are.
void HeadlessDisplay::activateLocked(NativeWindowId window, bool report) {
    const Native* n = find(window);
    if (n == nullptr || !n->info.visible || n->info.popup || active_ == window) {
        return;
    }
    if (active_ != 0 && report) {
        pushLocked(windowEvent(DisplayEvent::Type::FocusLost, active_));
    }
    active_ = window;
    if (report) {
        pushLocked(windowEvent(DisplayEvent::Type::FocusGained, window));
        return;
    }
    // The program's request is newer than any focus news not yet delivered.
    std::erase_if(events_, [](const DisplayEvent& e) {
        return e.type == DisplayEvent::Type::FocusGained || e.type == DisplayEvent::Type::FocusLost;
    });
}

void HeadlessDisplay::setWindowShape(NativeWindowId window, const gfx::Region* region) {
    std::lock_guard lock(mutex_);
    if (Native* n = find(window)) {
        // The region is copied, so the caller's may go away.
        n->info.shape = region != nullptr ? std::optional<gfx::Region>(*region) : std::nullopt;
    }
}

void HeadlessDisplay::setWindowAlpha(NativeWindowId window, std::uint8_t alpha,
                                     std::optional<gfx::SysColor> key) {
    std::lock_guard lock(mutex_);
    if (Native* n = find(window)) {
        n->info.alpha = alpha;
        n->info.colorKey = key;
    }
}

void HeadlessDisplay::setWindowRole(NativeWindowId window, const std::string& role) {
    std::lock_guard lock(mutex_);
    if (Native* n = find(window)) {
        n->info.role = role;
    }
}

void HeadlessDisplay::setWindowIcons(NativeWindowId window,
                                     const std::vector<gfx::Surface>& icons) {
    std::lock_guard lock(mutex_);
    Native* n = find(window);
    if (n == nullptr) {
        return;
    }
    n->info.iconSizes.clear();
    for (const gfx::Surface& icon : icons) {
        // Empty surfaces are not recorded; hasIcon is true only when at least one icon has pixels.
        if (!icon.empty()) {
            n->info.iconSizes.push_back(icon.size());
        }
    }
    n->info.hasIcon = !n->info.iconSizes.empty();
}

gfx::Rect HeadlessDisplay::workArea() {
    // A configured work area wins; otherwise the whole configured screen.
    if (options_.workArea) {
        return *options_.workArea;
    }
    return gfx::Rect::fromSize(0, 0, options_.screen.width, options_.screen.height);
}

// Only the class is kept; it is copied into windows created afterwards.
void HeadlessDisplay::setApplicationClass(const std::string&, const std::string& className) {
    std::lock_guard lock(mutex_);
    applicationClass_ = className;
}

gfx::Surface& HeadlessDisplay::frameBuffer(NativeWindowId window) {
    std::lock_guard lock(mutex_);
    // An unknown window gets one shared empty surface, so a reference can always be returned.
    static gfx::Surface none;
    Native* n = find(window);
    return n != nullptr ? n->pixels : none;
}

void HeadlessDisplay::present(NativeWindowId window, const gfx::Region&) {
    std::lock_guard lock(mutex_);
    if (Native* n = find(window)) {
        // Counts presents. The observer sees the whole surface, not only the changed region, and
        // runs while mutex_ is held.
        ++n->info.presents;
        if (presentObserver_) {
            presentObserver_(window, n->pixels);
        }
    }
}

void HeadlessDisplay::observePresents(PresentObserver observer) {
    std::lock_guard lock(mutex_);
    presentObserver_ = std::move(observer);
}

void HeadlessDisplay::setCursor(Cursor cursor) {
    std::lock_guard lock(mutex_);
    cursor_ = cursor;
}

void HeadlessDisplay::setMouseCapture(NativeWindowId window, bool captured) {
    std::lock_guard lock(mutex_);
    // Releasing a capture held by another window leaves it in place.
    if (captured) {
        capture_ = window;
    } else if (capture_ == window) {
        capture_ = 0;
    }
}

void HeadlessDisplay::startTextInput(NativeWindowId, const gfx::Rect& caret) {
    std::lock_guard lock(mutex_);
    // The window is ignored; the caret is kept for tests to read.
    textInput_ = true;
    textInputRect_ = caret;
}

void HeadlessDisplay::stopTextInput() {
    std::lock_guard lock(mutex_);
    textInput_ = false;
}

std::string HeadlessDisplay::clipboardText() {
    std::lock_guard lock(mutex_);
    return clipboard_;
}

void HeadlessDisplay::setClipboardText(const std::string& text) {
    std::lock_guard lock(mutex_);
    clipboard_ = text;
}

bool HeadlessDisplay::beginMove(NativeWindowId) {
    // Tests watch the layer move windows itself, which is what displays without a window manager
    // move do; the capability says so.
    return false;
}

// Events come out in the order they were pushed.
bool HeadlessDisplay::pollEvent(DisplayEvent& event) {
    std::lock_guard lock(mutex_);
    if (events_.empty()) {
        return false;
    }
    event = std::move(events_.front());
    events_.pop_front();
    return true;
}

// Cases in order: pending events return at once; otherwise one queued step runs; otherwise a wake
// is consumed; otherwise later steps become current; otherwise a manual clock advances by the
// timeout; only then does the call block.
void HeadlessDisplay::waitEvents(std::optional<core::Duration> timeout) {
    std::unique_lock lock(mutex_);
    if (!events_.empty()) {
        // The caller polls next anyway, so an earlier wake has nothing left to signal.
        woken_ = false;
        return;
    }
    if (!steps_.empty()) {
        auto step = std::move(steps_.front());
        steps_.pop_front();
        woken_ = false;
        // A step may run a modal loop of its own, whose steps run inside it.
        const bool inStep = stepRunning_;
        stepRunning_ = true;
        // The step calls back into this display (press, keyDown), whose methods lock mutex_.
        lock.unlock();
        step();
        lock.lock();
        stepRunning_ = inStep;
        return;
    }
    if (woken_) {
        woken_ = false;
        return;
    }
    if (!laterSteps_.empty()) {
        // Steps queued by a step (a test polling for a window) run at the next idle moment. When
        // the loop is waiting for a timer, time reaches it first: the poll may be waiting for
        // what the timer brings, and running it again at the same instant would spin for ever.
        steps_.swap(laterSteps_);
        if (timeout && options_.clock != nullptr && options_.advanceClockWhenIdle) {
            lock.unlock();
            // Time jumps by the whole timeout without waiting, so the caller's timer is due when
            // it looks again.
            options_.clock->advance(*timeout);
        }
        return;
    }
    if (timeout && options_.clock != nullptr && options_.advanceClockWhenIdle) {
        lock.unlock();
        options_.clock->advance(*timeout);
        return;
    }
    auto ready = [this] { return woken_ || !events_.empty(); };
    if (timeout) {
        // The predicate guards against spurious wake-ups and against a wake that arrived before
        // the wait.
        wakeup_.wait_for(lock, *timeout, ready);
    } else {
        wakeup_.wait(lock, ready);
    }
    woken_ = false;
}

void HeadlessDisplay::wake() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so a waiter checking `ready` cannot miss it; notified after
        // unlocking.
        woken_ = true;
    }
    wakeup_.notify_all();
}

void HeadlessDisplay::push(DisplayEvent event) {
    {
        std::lock_guard lock(mutex_);
        pushLocked(std::move(event));
    }
    wakeup_.notify_all();
}

void HeadlessDisplay::pushLocked(DisplayEvent event) {
    events_.push_back(std::move(event));
    // woken_ is set too, so even when the event is polled before the next waitEvents, that call
    // returns once without blocking.
    woken_ = true;
}

gfx::Point HeadlessDisplay::toScreenLocked(NativeWindowId window, gfx::Point point) const {
    const Native* n = find(window);
    if (n == nullptr) {
        return point;
    }
    // Window coordinates become screen coordinates by adding the window's origin; an unknown
    // window leaves the point unchanged.
    return {n->info.rect.left + point.x, n->info.rect.top + point.y};
}

DisplayEvent HeadlessDisplay::mouseEvent(DisplayEvent::Type type, NativeWindowId window,
                                         gfx::Point point) const {
    DisplayEvent e;
    e.type = type;
    e.window = window;
    e.point = point;
    // Mouse events carry the modifiers left by the last key event.
    e.modifiers = modifiers_;
    return e;
}

void HeadlessDisplay::pointerToLocked(NativeWindowId window) {
    // Leaving a still-existing window reports MouseLeft for it before the new window's event; no
    // entry event is pushed.
    if (pointerWindow_ != 0 && pointerWindow_ != window && find(pointerWindow_) != nullptr) {
        pushLocked(windowEvent(DisplayEvent::Type::MouseLeft, pointerWindow_));
    }
    pointerWindow_ = window;
}

void HeadlessDisplay::move(NativeWindowId window, gfx::Point point) {
    {
        std::lock_guard lock(mutex_);
        pointerToLocked(window);
        pushLocked(mouseEvent(DisplayEvent::Type::MouseMove, window, point));
    }
    wakeup_.notify_all();
}

void HeadlessDisplay::press(NativeWindowId window, gfx::Point point, MouseButton button) {
    {
        std::lock_guard lock(mutex_);
        pointerToLocked(window);
        // A press on an inactive, non-popup window focuses it as a display's own click would, with
        // focus events queued before the ButtonDown.
        if (const Native* n = find(window); n != nullptr && active_ != window && !n->info.popup) {
            activateLocked(window, true);
        }
        gfx::Point screen = toScreenLocked(window, point);
        core::TimePoint now = options_.clock ? options_.clock->now() : core::Clock::steady().now();
        int clicks = 1;
        // Measured in screen coordinates, so a window moved between presses does not matter. A
        // press after a double click has clicks 2 before it, so three quick presses give 1, 2, 1.
        if (lastPress_ && lastPress_->button == button && lastPress_->clicks == 1 &&
            now - lastPress_->time <= std::chrono::milliseconds(kDoubleClickMs) &&
            std::abs(screen.x - lastPress_->screen.x) <= kDoubleClickDistance &&
            std::abs(screen.y - lastPress_->screen.y) <= kDoubleClickDistance) {
            clicks = 2;
        }
        lastPress_ = LastPress{now, screen, button, clicks};
        buttonsDown_ |= buttonBit(button);
        DisplayEvent e = mouseEvent(DisplayEvent::Type::ButtonDown, window, point);
        e.button = button;
        e.clicks = clicks;
        pushLocked(std::move(e));
    }
    wakeup_.notify_all();
}

void HeadlessDisplay::release(NativeWindowId window, gfx::Point point, MouseButton button) {
    {
        std::lock_guard lock(mutex_);
        pointerToLocked(window);
        buttonsDown_ &= ~buttonBit(button);
        DisplayEvent e = mouseEvent(DisplayEvent::Type::ButtonUp, window, point);
        e.button = button;
        pushLocked(std::move(e));
    }
    wakeup_.notify_all();
}

void HeadlessDisplay::click(NativeWindowId window, gfx::Point point, MouseButton button) {
    press(window, point, button);
    release(window, point, button);
}

void HeadlessDisplay::doubleClick(NativeWindowId window, gfx::Point point) {
    {
        // A fresh pair, whatever was clicked before.
        std::lock_guard lock(mutex_);
        lastPress_.reset();
    }
    click(window, point);
    click(window, point);
}

void HeadlessDisplay::wheel(NativeWindowId window, gfx::Point point, int notches) {
    {
        std::lock_guard lock(mutex_);
        pointerToLocked(window);
        DisplayEvent e = mouseEvent(DisplayEvent::Type::Wheel, window, point);
        // 120 units per notch, the Windows wheel-delta convention that the key codes also follow.
        e.wheelDelta = notches * 120;
        pushLocked(std::move(e));
    }
    wakeup_.notify_all();
}

void HeadlessDisplay::keyDown(int key, unsigned modifiers) {
    {
        std::lock_guard lock(mutex_);
        // Modifiers are replaced, not accumulated. keyDown(Shift, 0) sets Shift, but a following
        // keyDown of a letter with 0 clears it, so callers pass what is still held.
        modifiers_ = modifiers | modifierOf(key);
        // Key events go to the active window, or to 0 when none is active.
        pushLocked(keyEvent(DisplayEvent::Type::KeyDown, active_, key, modifiers_));
    }
    wakeup_.notify_all();
}

void HeadlessDisplay::keyUp(int key, unsigned modifiers) {
    {
        std::lock_guard lock(mutex_);
        modifiers_ = modifiers & ~modifierOf(key);
        pushLocked(keyEvent(DisplayEvent::Type::KeyUp, active_, key, modifiers_));
    }
    wakeup_.notify_all();
}

void HeadlessDisplay::keyPress(int key, unsigned modifiers) {
    keyDown(key, modifiers);
    keyUp(key, modifiers);
}

void HeadlessDisplay::typeText(const std::string& utf8) {
    {
        std::lock_guard lock(mutex_);
        // Text typed outside startTextInput and stopTextInput is dropped.
        if (!textInput_) {
            return;
        }
        DisplayEvent e = windowEvent(DisplayEvent::Type::Text, active_);
        e.text = utf8;
        pushLocked(std::move(e));
    }
    wakeup_.notify_all();
}

void HeadlessDisplay::requestClose(NativeWindowId window) {
    push(windowEvent(DisplayEvent::Type::CloseRequested, window));
}

void HeadlessDisplay::whenIdle(std::function<void()> step) {
    {
        std::lock_guard lock(mutex_);
        (stepRunning_ ? laterSteps_ : steps_).push_back(std::move(step));
        // Makes a waiting loop return to run the step.
        woken_ = true;
    }
    wakeup_.notify_all();
}

std::size_t HeadlessDisplay::pendingSteps() const {
    std::lock_guard lock(mutex_);
    return steps_.size() + laterSteps_.size();
}

std::size_t HeadlessDisplay::pendingEvents() const {
    std::lock_guard lock(mutex_);
    return events_.size();
}

std::vector<const HeadlessDisplay::Native*> HeadlessDisplay::stackingLocked() const {
    std::vector<const Native*> out;
    for (NativeWindowId id : order_) {
        // destroyWindow erases ids from both windows_ and order_, so each id here has a record.
        out.push_back(find(id));
    }
    return out;
}

std::vector<HeadlessDisplay::WindowInfo> HeadlessDisplay::windows() const {
    std::lock_guard lock(mutex_);
    std::vector<WindowInfo> out;
    for (const Native* n : stackingLocked()) {
        out.push_back(n->info);
    }
    return out;
}

std::optional<HeadlessDisplay::WindowInfo> HeadlessDisplay::window(NativeWindowId window) const {
    std::lock_guard lock(mutex_);
    const Native* n = find(window);
    return n != nullptr ? std::optional<WindowInfo>(n->info) : std::nullopt;
}

NativeWindowId HeadlessDisplay::findWindow(const std::string& title) const {
    std::lock_guard lock(mutex_);
    auto stack = stackingLocked();
    // Searched from the top, so the topmost window with that title wins; 0 when none has it.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if ((*it)->info.title == title) {
            return (*it)->info.id;
        }
    }
    return 0;
}

NativeWindowId HeadlessDisplay::activeWindow() const {
    std::lock_guard lock(mutex_);
    return active_;
}

Cursor HeadlessDisplay::cursor() const {
    std::lock_guard lock(mutex_);
    return cursor_;
}

NativeWindowId HeadlessDisplay::mouseCapture() const {
    std::lock_guard lock(mutex_);
    return capture_;
}

bool HeadlessDisplay::textInputActive() const {
    std::lock_guard lock(mutex_);
    return textInput_;
}

gfx::Rect HeadlessDisplay::textInputRect() const {
    std::lock_guard lock(mutex_);
    return textInputRect_;
}

const gfx::Surface* HeadlessDisplay::windowPixels(NativeWindowId window) const {
    std::lock_guard lock(mutex_);
    const Native* n = find(window);
    return n != nullptr ? &n->pixels : nullptr;
}

NativeWindowId HeadlessDisplay::windowAt(gfx::Point screen) const {
    std::lock_guard lock(mutex_);
    auto stack = stackingLocked();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        const WindowInfo& info = (*it)->info;
        // Skips the same windows composeScreen skips, and applies shapes only when the capability
        // is on.
        if (!info.visible || info.minimized || !info.rect.contains(screen)) {
            continue;
        }
        gfx::Point local{screen.x - info.rect.left, screen.y - info.rect.top};
        if (info.shape && options_.capabilities.shapes && !info.shape->contains(local)) {
            continue;
        }
        return info.id;
    }
    return 0;
}

gfx::Surface HeadlessDisplay::composeScreen() const {
    std::lock_guard lock(mutex_);
    gfx::Surface screen(options_.screen.width, options_.screen.height);
    screen.fill(kDesktopPixel);
    const DisplayCapabilities& caps = options_.capabilities;
    for (const Native* n : stackingLocked()) {
        const WindowInfo& info = n->info;
        if (!info.visible || info.minimized || n->pixels.empty()) {
            continue;
        }
        // The drawn area is in window coordinates, cut to the shape only when the display does
        // shapes.
        gfx::Region area(gfx::Rect{0, 0, info.rect.width(), info.rect.height()});
        if (info.shape && caps.shapes) {
            area.intersect(*info.shape);
        }
        // Without the capability, alpha and key are ignored; the pixels' own alpha still blends.
        std::uint8_t alpha = caps.constantAlpha ? info.alpha : 255;
        bool keyed = caps.colorKey && info.colorKey.has_value();
        gfx::SysColor key = keyed ? *info.colorKey : 0;
        for (const gfx::Rect& r : area.rects()) {
            gfx::Rect onScreen =
                r.translated(info.rect.left, info.rect.top).intersected(screen.bounds());
            for (int y = onScreen.top; y < onScreen.bottom; ++y) {
                auto src = n->pixels.row(y - info.rect.top);
                auto dst = screen.row(y);
                for (int x = onScreen.left; x < onScreen.right; ++x) {
                    Pixel p = src[std::size_t(x - info.rect.left)];
                    // Pixels of the key colour are skipped entirely; fully transparent ones are
                    // not compared with the key.
                    if (keyed && gfx::pixelAlpha(p) != 0 && gfx::sysColorFromPixel(p) == key) {
                        continue;
                    }
                    dst[std::size_t(x)] = blendOver(dst[std::size_t(x)], p, alpha);
                }
            }
        }
    }
    return screen;
}

bool HeadlessDisplay::saveScreenPng(const std::filesystem::path& path) const {
    return composeScreen().savePng(path);
}

bool HeadlessDisplay::saveWindowPng(NativeWindowId window,
                                    const std::filesystem::path& path) const {
    std::lock_guard lock(mutex_);
    const Native* n = find(window);
    // False for an unknown window as well as for a failed save.
    return n != nullptr && n->pixels.savePng(path);
}

} // namespace lumetta::display
