/*
 * Implements a window whose messages arrive through a Target created anew on each creation: the
 * message core calls Target::handleMessage, which goes to dispatch and then to the virtual
 * windowProc, which decodes each message into a handler. Child windows keep plain pointers to
 * their parent and children, while top-level windows are stacked, shown, moved and linked to
 * display windows by the thread's Desktop. Invalidation is clipped through every ancestor and
 * collected in the top-level window's dirty region, which the compositor paints. Until create
 * succeeds, most setters only store their value or do nothing.
 */
#include "platform/ui/Window.h"

#include "platform/core/MessageQueue.h"
#include "platform/gfx/Painter.h"
#include "platform/ui/Desktop.h"

#include <algorithm>
#include <iostream>

namespace lumetta::ui {

// The message core's target for one creation of a window.
class Window::Target final : public core::Window {
public:
    explicit Target(ui::Window& window) : window_(window) {}
    // Runs when destroyWindow resets target_ or the Window itself goes away, which ends this
    // creation in the core.
    ~Target() override { destroy(); }

protected:
    LResult handleMessage(MessageId id, WParam wParam, LParam lParam) override {
        // Nothing of this object may be touched after the call: the window may destroy itself
        // (and so this target) while handling the message.
        return window_.dispatch(id, wParam, lParam);
    }

private:
    // The Window owns its Target through target_, so this reference never outlives the window.
    ui::Window& window_;
};

Window::Window() = default;

// This runs in the base destructor, so any virtual handler reached during this destruction,
// onDestroy included, is the base version, not a derived one.
Window::~Window() {
    destroyWindow();
}

WindowHandle Window::handle() const {
    return target_ ? target_->handle() : WindowHandle{};
}

Window* Window::fromHandle(WindowHandle handle) {
    Desktop* desktop = Desktop::current();
    return desktop != nullptr ? desktop->windowFromHandle(handle) : nullptr;
}

// Fails with no effect when the window already exists, when the thread has no Desktop, or when the
// given parent does not exist.
bool Window::create(const CreateParams& params) {
    if (exists()) {
        return false;
    }
    Desktop* desktop = Desktop::current();
    if (desktop == nullptr) {
        std::cerr << "window \"" << params.title << "\" not created: no display on this thread\n";
        return false;
    }
    if (params.parent != nullptr && !params.parent->exists()) {
        return false;
    }
    desktop_ = desktop;
    // Set first: from here exists() is true and the window has a new handle.
    target_ = std::make_unique<Target>(*this);
    rect_ = params.rect;
    title_ = params.title;
    id_ = params.id;
    // Every creation starts hidden, enabled, not minimized and with nothing dirty; role, icons,
    // region, cursor and background are kept from before.
    visible_ = false;
    enabled_ = true;
    // Popup and topmost apply only to top-level windows, so a child never has them set.
    popup_ = params.parent == nullptr && params.popup;
    topmost_ = params.parent == nullptr && params.topmost;
    minimized_ = false;
    trackingLeave_ = false;
    dirty_ = gfx::Region();
    lastFocus_ = {};
    // Registered before joining a parent or the desktop's stack, so the window can be found by its
    // handle during those calls.
    desktop_->registerWindow(*this);
    if (params.parent != nullptr) {
        attach(params.parent);
    } else {
        // The owner is stored as its top-level window's handle, and owner() looks it up again
        // through fromHandle on each call.
        Window* ownerTop = params.owner != nullptr ? params.owner->topLevel() : nullptr;
        owner_ = ownerTop != nullptr ? ownerTop->handle() : WindowHandle{};
        // An owned window stays above its owner: one owned by a topmost window joins the topmost
        // band, or a dialog opened over it would be hidden under it, out of reach of the mouse.
        CreateParams placed = params;
        // For example, with params.topmost false and an owner whose topmost_ is true, the window
        // is created topmost.
        placed.topmost = params.topmost || (ownerTop != nullptr && ownerTop->topmost_);
        topmost_ = placed.topmost;
        desktop_->topLevelCreated(*this, placed);
    }
    // onCreate runs once the window is in the tree, so it can create children; it may also destroy
    // the window, which is why exists() is checked again below.
    onCreate();
    if (exists() && params.visible) {
        show(true);
    }
    // False when onCreate or showing the window destroyed it again.
    return exists();
}

void Window::destroyWindow() {
    // destroying_ turns calls made during this teardown, from onDestroy or from children, into
    // no-ops.
    if (!exists() || destroying_) {
        return;
    }
    destroying_ = true;
    // Capture held by this window or any window inside it is released before the children go.
    if (desktop_->captureWindow() != nullptr && desktop_->captureWindow()->isWithin(*this)) {
        desktop_->input().releaseCapture();
    }
    // onDestroy runs while all the children still exist.
    dispatch(msg::Destroy, 0, 0);
    // Each child leaves the list as it goes; a child whose owner deletes it meanwhile does too.
    while (!children_.empty()) {
        Window* child = children_.back();
        child->destroyWindow();
        // If the child's destroyWindow returned early and left it in the list, it is unhooked
        // here; otherwise the loop would never end.
        if (!children_.empty() && children_.back() == child) {
            child->detach();
        }
    }
    if (parent_ != nullptr) {
        // Must come before detach, because invalidateInParent needs parent_.
        invalidateInParent();
        detach();
    } else {
        // Owned windows go first, then the desktop drops this window from its stack.
        desktop_->destroyOwned(*this);
        desktop_->topLevelDestroyed(*this);
    }
    desktop_->unregisterWindow(*this);
    // Ends the handle; the fields cleared after it are per-creation display data.
    target_.reset();
    visible_ = false;
    dirty_ = gfx::Region();
    content_ = gfx::Surface();
    native_ = 0;
    destroying_ = false;
}

// These four wrappers act on the current creation's handle, which is empty while the window does
// not exist.
bool Window::post(MessageId id, WParam wParam, LParam lParam) const {
    return core::postMessage(handle(), id, wParam, lParam);
}

LResult Window::send(MessageId id, WParam wParam, LParam lParam) {
    return core::sendMessage(handle(), id, wParam, lParam);
}

bool Window::setTimer(TimerId id, core::Duration interval) const {
    return core::setTimer(handle(), id, interval);
}

bool Window::killTimer(TimerId id) const {
    return core::killTimer(handle(), id);
}

Window* Window::owner() const {
    return fromHandle(owner_);
}

// Walks up to the root; a window without a parent, created or not, returns itself.
Window* Window::topLevel() {
    Window* w = this;
    while (w->parent_ != nullptr) {
        w = w->parent_;
    }
    return w;
}

const Window* Window::topLevel() const {
    const Window* w = this;
    while (w->parent_ != nullptr) {
        w = w->parent_;
    }
    return w;
}

// Linear search; with duplicate ids the earliest child in the list wins.
Window* Window::child(int id) const {
    for (Window* c : children_) {
        if (c->id_ == id) {
            return c;
        }
    }
    return nullptr;
}

bool Window::isWithin(const Window& ancestor) const {
    for (const Window* w = this; w != nullptr; w = w->parent_) {
        if (w == &ancestor) {
            return true;
        }
    }
    return false;
}

void Window::attach(Window* parent) {
    parent_ = parent;
    // Appended, so the new child becomes the top sibling: childAt searches from the end.
    parent->children_.push_back(this);
}

void Window::detach() {
    if (parent_ != nullptr) {
        std::erase(parent_->children_, this);
        parent_ = nullptr;
    }
}

void Window::invalidateInParent() {
    // Parent::invalidate does nothing further when the parent or one of its ancestors is hidden.
    if (parent_ != nullptr && visible_) {
        parent_->invalidate(rect_);
    }
}

void Window::setRect(const gfx::Rect& rect) {
    if (rect == rect_) {
        return;
    }
    gfx::Rect old = rect_;
    // A window that does not exist only stores the rectangle, and nothing is told.
    if (!exists()) {
        rect_ = rect;
        return;
    }
    if (parent_ != nullptr) {
        // The old area and then the new one are repainted in the parent.
        invalidateInParent();
        rect_ = rect;
        invalidateInParent();
    } else {
        rect_ = rect;
        // The desktop gets the old rectangle to work out what was uncovered.
        desktop_->topLevelMoved(*this, old);
    }
    // Only a change of size sends msg::Size; moving a 100x50 window to another place sends none.
    if (old.size() != rect.size()) {
        dispatch(msg::Size, kSizeRestored, packPoint({rect.width(), rect.height()}));
    }
}

void Window::moveTo(gfx::Point topLeft) {
    setRect(gfx::Rect::fromSize(topLeft.x, topLeft.y, rect_.width(), rect_.height()));
}

void Window::resize(gfx::Size size) {
    setRect(gfx::Rect::fromSize(rect_.left, rect_.top, size.width, size.height));
}

gfx::Point Window::offsetInTopLevel() const {
    gfx::Point p;
    // Adds each window's origin up to, but not including, the top-level window; a child at (10, 5)
    // in a child at (20, 30) gives (30, 35).
    for (const Window* w = this; w->parent_ != nullptr; w = w->parent_) {
        p.x += w->rect_.left;
        p.y += w->rect_.top;
    }
    return p;
}

gfx::Rect Window::screenRect() const {
    gfx::Point p = clientToScreen({0, 0});
    return gfx::Rect::fromSize(p.x, p.y, rect_.width(), rect_.height());
}

gfx::Point Window::clientToScreen(gfx::Point p) const {
    gfx::Point off = offsetInTopLevel();
    gfx::Rect top = topLevel()->rect_;
    // Only here is the top-level window's screen position added.
    return {p.x + off.x + top.left, p.y + off.y + top.top};
}

gfx::Point Window::screenToClient(gfx::Point p) const {
    gfx::Point origin = clientToScreen({0, 0});
    return {p.x - origin.x, p.y - origin.y};
}

void Window::centerOn(const Window* other) {
    const Window* ref = other;
    if (ref == nullptr) {
        // Without an argument the reference is the parent, then the owner, then the whole screen.
        ref = parent_ != nullptr ? parent_ : owner();
    }
    gfx::Size screen = desktop_ != nullptr ? desktop_->screenSize() : gfx::Size{};
    gfx::Rect area =
        ref != nullptr ? ref->screenRect() : gfx::Rect{0, 0, screen.width, screen.height};
    // For example, a 200x100 window on an 800x600 area goes to (300, 250).
    gfx::Point at{area.left + (area.width() - rect_.width()) / 2,
                  area.top + (area.height() - rect_.height()) / 2};
    if (parent_ != nullptr) {
        // A child is placed in its parent's coordinates and is not clamped.
        moveTo(parent_->screenToClient(at));
        return;
    }
    // Clamped to the screen; a window wider than the screen ends up at 0, because max is applied
    // last.
    at.x = std::max(0, std::min(at.x, screen.width - rect_.width()));
    at.y = std::max(0, std::min(at.y, screen.height - rect_.height()));
    moveTo(at);
}

bool Window::hitTest(gfx::Point p) const {
    return clientRect().contains(p) && (!region_ || region_->contains(p));
}

Window* Window::childAt(gfx::Point p) {
    // From the top sibling down; the first visible, enabled child that takes the point is searched
    // in turn, with the point in its own coordinates.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        Window* c = *it;
        gfx::Point local{p.x - c->rect_.left, p.y - c->rect_.top};
        // Disabled windows take no input: it goes to what lies beneath them.
        if (!c->visible_ || !c->enabled_ || !c->hitTest(local)) {
            continue;
        }
        return c->childAt(local);
    }
    return this;
}

void Window::show(bool visible) {
    if (!exists()) {
        // Before creation only the flag is stored.
        visible_ = visible;
        return;
    }
    if (visible_ == visible) {
        return;
    }
    if (parent_ != nullptr) {
        // When hiding, the parent is invalidated before the flag is cleared, since
        // invalidateInParent needs visible_; when showing, it is invalidated afterwards.
        if (!visible) {
            invalidateInParent();
        }
        visible_ = visible;
        if (visible) {
            invalidateInParent();
        }
    } else {
        desktop_->showTopLevel(*this, visible);
    }
    // Checked again in case the calls above ended the window.
    if (exists()) {
        dispatch(msg::ShowWindow, visible ? 1 : 0, 0);
    }
}

bool Window::isVisible() const {
    if (!exists()) {
        return false;
    }
    // A window is visible only if its own flag and every ancestor's flag are set.
    for (const Window* w = this; w != nullptr; w = w->parent_) {
        if (!w->visible_) {
            return false;
        }
    }
    return true;
}

void Window::enable(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    // Stored even before creation; no message is sent then.
    if (!exists()) {
        return;
    }
    if (!enabled) {
        // The input router hears of the disabling before msg::Enable is dispatched.
        desktop_->input().windowDisabled(*this);
    }
    dispatch(msg::Enable, enabled ? 1 : 0, 0);
    invalidate();
}

void Window::setTitle(std::string title) {
    title_ = std::move(title);
    // Pushed to the display only for a top-level window that has a display window; otherwise it is
    // only stored.
    if (isTopLevel() && native_ != 0) {
        desktop_->backend().setWindowTitle(native_, title_);
    }
}

void Window::raise() {
    if (!exists()) {
        return;
    }
    if (parent_ != nullptr) {
        // Moved to the end of its parent's children, which is the top for childAt.
        std::erase(parent_->children_, this);
        parent_->children_.push_back(this);
        invalidate();
        return;
    }
    desktop_->raiseTopLevel(*this);
}

void Window::setTopmost(bool topmost) {
    if (!isTopLevel()) {
        return;
    }
    topmost_ = topmost;
    desktop_->backend().setTopmost(native_, topmost);
    desktop_->raiseTopLevel(*this);
}

void Window::minimize() {
    if (!isTopLevel() || minimized_) {
        return;
    }
    minimized_ = true;
    desktop_->minimizeTopLevel(*this);
    // Minimized sends an lParam of 0, so onSize receives a size of 0x0.
    dispatch(msg::Size, kSizeMinimized, 0);
}

void Window::restore() {
    if (!isTopLevel() || !minimized_) {
        return;
    }
    minimized_ = false;
    desktop_->restoreTopLevel(*this);
    // Restore sends the real size again, and the whole window is repainted.
    dispatch(msg::Size, kSizeRestored, packPoint({rect_.width(), rect_.height()}));
    invalidate();
}

bool Window::setRegion(std::optional<gfx::Region> region) {
    // An empty region is refused with no change; std::nullopt means the whole rectangle.
    if (region && region->empty()) {
        return false;
    }
    if (exists() && parent_ != nullptr) {
        // The parent repaints the area under the old shape before the shape is replaced.
        invalidateInParent();
    }
    region_ = std::move(region);
    if (isTopLevel() && native_ != 0) {
        desktop_->backend().setWindowShape(native_, region_ ? &*region_ : nullptr);
    }
    invalidate();
    return true;
}

void Window::setLayered(std::uint8_t alpha, std::optional<gfx::SysColor> key) {
    alpha_ = alpha;
    colorKey_ = key;
    if (isTopLevel()) {
        desktop_->compositor().updateLayered(*this);
    }
}

void Window::clearLayered() {
    // An alpha of 255 with no key is exactly the state isLayered reports as not layered.
    setLayered(255, std::nullopt);
}

void Window::setIcons(std::vector<gfx::Surface> icons) {
    icons_ = std::move(icons);
    if (isTopLevel() && native_ != 0) {
        desktop_->applyIcons(*this);
    }
}

void Window::setIcon(gfx::Surface icon) {
    std::vector<gfx::Surface> icons;
    icons.push_back(std::move(icon));
    setIcons(std::move(icons));
}

void Window::setRole(std::string role) {
    role_ = std::move(role);
    if (isTopLevel() && native_ != 0) {
        desktop_->backend().setWindowRole(native_, role_);
    }
}

void Window::setBackground(std::optional<gfx::SysColor> color) {
    background_ = color;
    invalidate();
}

void Window::invalidate() {
    invalidate(clientRect());
}

void Window::invalidate(const gfx::Rect& rect) {
    invalidate(gfx::Region(rect));
}

void Window::invalidate(const gfx::Region& region) {
    // Nothing happens when the window does not exist or it or any ancestor is hidden.
    if (!isVisible()) {
        return;
    }
    gfx::Region area = region;
    area.intersect(clientRect());
    Window* top = this;
    // Each step moves the area into the parent's coordinates and clips it to the parent; a 50x50
    // child at (10, 10) in a 40x40 top-level window marks (10, 10)-(40, 40).
    for (Window* w = this; w->parent_ != nullptr; w = w->parent_) {
        area.translate(w->rect_.left, w->rect_.top);
        area.intersect(w->parent_->clientRect());
        top = w->parent_;
    }
    if (area.empty()) {
        return;
    }
    // Dirty areas pile up on the top-level window until the compositor paints them.
    top->dirty_.unite(area);
    desktop_->compositor().schedulePaint(*top);
}

void Window::update() {
    if (exists()) {
        // Paints the whole top-level window now, not only this window.
        desktop_->compositor().paintTopLevel(*topLevel());
    }
}

void Window::setCapture() {
    if (exists()) {
        desktop_->input().setCapture(*this);
    }
}

void Window::releaseCapture() {
    // Static: this works through the thread's Desktop without any window.
    if (Desktop* d = Desktop::current()) {
        d->input().releaseCapture();
    }
}

bool Window::hasCapture() const {
    return exists() && desktop_->captureWindow() == this;
}

Window* Window::capture() {
    Desktop* d = Desktop::current();
    return d != nullptr ? d->captureWindow() : nullptr;
}

void Window::setFocus() {
    if (exists()) {
        desktop_->input().setFocus(this);
    }
}

void Window::activate() {
    if (exists()) {
        desktop_->input().activate(topLevel());
    }
}

bool Window::hasFocus() const {
    return exists() && desktop_->focusWindow() == this;
}

Window* Window::focus() {
    Desktop* d = Desktop::current();
    return d != nullptr ? d->focusWindow() : nullptr;
}

void Window::trackMouseLeave() {
    if (!exists()) {
        return;
    }
    Window* hover = desktop_->hoverWindow();
    // When the pointer is already elsewhere, the leave message is posted at once rather than
    // waiting.
    if (hover != this) {
        post(msg::MouseLeave);
        return;
    }
    // windowProc clears this on msg::MouseLeave, so each call yields one message.
    trackingLeave_ = true;
}

bool Window::preTranslateMessage(Window&, MessageId, WParam, LParam) {
    return false;
}

LResult Window::dispatch(MessageId id, WParam wParam, LParam lParam) {
    // Synchronous and direct: preTranslateMessage is not consulted here.
    return windowProc(id, wParam, lParam);
}

LResult Window::windowProc(MessageId id, WParam wParam, LParam lParam) {
    // Decoded for every message but meaningful only for those that pack a point, or a size as with
    // msg::Size.
    gfx::Point p = unpackPoint(lParam);
    auto keys = unsigned(wParam);
    switch (id) {
    case msg::Destroy:
        onDestroy();
        return 0;
    case msg::MouseMove:
        onMouseMove(p, keys);
        return 0;
    case msg::LButtonDown:
        onButtonDown(MouseButton::Left, p, keys);
        return 0;
    case msg::RButtonDown:
        onButtonDown(MouseButton::Right, p, keys);
        return 0;
    case msg::MButtonDown:
        onButtonDown(MouseButton::Middle, p, keys);
        return 0;
    case msg::LButtonUp:
        onButtonUp(MouseButton::Left, p, keys);
        return 0;
    case msg::RButtonUp:
        onButtonUp(MouseButton::Right, p, keys);
        return 0;
    case msg::MButtonUp:
        onButtonUp(MouseButton::Middle, p, keys);
        return 0;
    case msg::LButtonDblClk:
        onDoubleClick(MouseButton::Left, p, keys);
        return 0;
    case msg::RButtonDblClk:
        onDoubleClick(MouseButton::Right, p, keys);
        return 0;
    case msg::MButtonDblClk:
        onDoubleClick(MouseButton::Middle, p, keys);
        return 0;
    case msg::MouseWheel:
        // The key state comes from the low word of wParam and the delta from wheelDelta.
        onMouseWheel(wheelDelta(wParam), p, unsigned(lowWord(wParam)));
        return 0;
    case msg::MouseLeave:
        trackingLeave_ = false;
        onMouseLeave();
        return 0;
    case msg::CaptureChanged:
        onCaptureChanged(handleFromParam(std::uintptr_t(lParam)));
        return 0;
    case msg::KeyDown:
        onKeyDown(int(wParam), (lParam & (LParam(1) << 30)) != 0);
        return 0;
    case msg::KeyUp:
        onKeyUp(int(wParam));
        return 0;
    case msg::Char:
        onChar(char32_t(wParam));
        return 0;
    case msg::SetFocus:
        onSetFocus(handleFromParam(wParam));
        return 0;
    case msg::KillFocus:
        onKillFocus(handleFromParam(wParam));
        return 0;
    case msg::Activate:
        onActivate(wParam != 0);
        return 0;
    case msg::Timer:
        onTimer(wParam);
        return 0;
    case msg::Command:
        onCommand(lowWord(wParam), highWord(wParam), handleFromParam(std::uintptr_t(lParam)));
        return 0;
    case msg::HScroll:
    case msg::VScroll:
        onScroll(id == msg::VScroll, lowWord(wParam), highWord(wParam),
                 handleFromParam(std::uintptr_t(lParam)));
        return 0;
    case msg::Close:
        onClose();
        return 0;
    case msg::SysCommand:
        // Only the close command is handled; it takes the same path as msg::Close.
        if (wParam == sc::Close) {
            onClose();
        }
        return 0;
    case msg::Enable:
        onEnable(wParam != 0);
        return 0;
    case msg::ShowWindow:
        onShow(wParam != 0);
        return 0;
    case msg::Size:
        onSize({p.x, p.y});
        return 0;
    case msg::NcLButtonDown:
        onNcButtonDown(wParam, p);
        return 0;
    default:
        // Messages the base does not know return 0 and do nothing.
        return 0;
    }
}

void Window::paint(gfx::Painter& painter) {
    // With no background set, the base draws nothing, and what the parent painted shows through.
    if (background_) {
        painter.fill(clientRect(), *background_);
    }
}

void Window::onDoubleClick(MouseButton button, gfx::Point p, unsigned keys) {
    onButtonDown(button, p, keys);
}

void Window::onMouseWheel(int delta, gfx::Point screen, unsigned keys) {
    if (parent_ != nullptr) {
        // The message is repacked and handed up, so it climbs through the ancestors until one
        // handles it; a window with no parent drops it.
        parent_->dispatch(msg::MouseWheel, makeWParam(int(keys), delta), packPoint(screen));
    }
}

void Window::onClose() {
    destroyWindow();
}

void Window::onNcButtonDown(WParam hit, gfx::Point) {
    if (hit == kHitCaption && exists()) {
        // Any other hit value, or a window that does not exist, does nothing.
        desktop_->input().beginMoveDrag(*topLevel());
    }
}

} // namespace lumetta::ui
