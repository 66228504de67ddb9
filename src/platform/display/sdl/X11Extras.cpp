/*
 * Reaches past SDL2 to Xlib on SDL's own display connection. forWindow() takes that connection
 * from SDL's window-manager info, and the constructor records the root window and looks up the
 * SHAPE and input extensions. pointerEvent() and focusChange() turn SDL's raw X messages into
 * plain structs. Root-window property reads through rootAtomList() back the window-manager checks
 * and the work area. The error filter, its use count and the SHAPE opcode are process-wide state
 * shared by every instance.
 */
#include "platform/display/sdl/X11Extras.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/shape.h>

#include <cmath>
#include <string>
#include <thread>

namespace lumetta::display {

namespace {

::Display* xdisplay(_XDisplay* d) {
    // Xlib declares Display as a typedef of struct _XDisplay, so this cast only restores the name
    // the header could not include.
    return reinterpret_cast<::Display*>(d);
}

// Xlib ends the process on any error by default. A window can vanish between two requests
// (its owner died, a manager withdrew it), so the errors our own requests can meet are noted
// and dropped; everything else goes to the handler that was there before.
XErrorHandler previousHandler = nullptr;
// Install calls minus remove calls; the handler is swapped only when this goes from 0 to 1 and
// from 1 to 0.
int filterUsers = 0;
// Major opcode of the SHAPE extension, set by the constructor; -1 until then, so no error is
// matched to it.
int shapeOpcode = -1;

// Extension requests report the extension's major opcode as their request code, so shape requests
// are recognised by comparing with the stored opcode.
bool ourRequest(int major) {
    switch (major) {
    case X_GetWindowAttributes:
    case X_ConfigureWindow:
    case X_GetProperty:
    case X_SendEvent:
    case X_GrabPointer:
    case X_SetInputFocus:
        return true;
    default:
        return major == shapeOpcode;
    }
}

// Returning 0 drops the error. Example: BadWindow from X_GetWindowAttributes on a destroyed window
// is dropped; BadWindow from a map request, or any BadAlloc, is passed on.
int filterError(::Display* display, XErrorEvent* error) {
    bool benign = error->error_code == BadWindow || error->error_code == BadMatch ||
                  error->error_code == BadValue;
    if (benign && ourRequest(error->request_code)) {
        return 0;
    }
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

} // namespace

void X11Extras::installErrorFilter() {
    // Post-increment: only the call that finds the count at 0 installs the handler and remembers
    // the old one.
    if (filterUsers++ == 0) {
        previousHandler = XSetErrorHandler(&filterError);
    }
}

void X11Extras::removeErrorFilter() {
    // Extra removals while the count is 0 change nothing.
    if (filterUsers > 0 && --filterUsers == 0) {
        XSetErrorHandler(previousHandler);
        previousHandler = nullptr;
    }
}

std::optional<X11Extras> X11Extras::forWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs the caller's SDL version filled in first.
    SDL_VERSION(&info.version);
    // Any other video backend, or a failed query, gives no extras.
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11) {
        return std::nullopt;
    }
    return X11Extras(reinterpret_cast<_XDisplay*>(info.info.x11.display));
}

XWindowId X11Extras::windowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11) {
        // 0 means no X window, as with a null SDL window.
        return 0;
    }
    return info.info.x11.window;
}

X11Extras::X11Extras(_XDisplay* display) : display_(display) {
    ::Display* d = xdisplay(display_);
    screen_ = DefaultScreen(d);
    root_ = RootWindow(d, screen_);
    int opcode = 0;
    int event = 0;
    int error = 0;
    shapes_ = XQueryExtension(d, "SHAPE", &opcode, &event, &error) != 0;
    // The opcode is shared by all instances; the latest constructed connection sets it.
    if (shapes_) {
        shapeOpcode = opcode;
    }
    if (XQueryExtension(d, "XInputExtension", &opcode, &event, &error) != 0) {
        // Left at -1 when the extension is missing, so no generic event cookie matches in
        // pointerEvent().
        inputOpcode_ = opcode;
    }
}

std::optional<XPointerEvent> X11Extras::pointerEvent(const SDL_SysWMmsg& message) const {
    if (message.subsystem != SDL_SYSWM_X11) {
        return std::nullopt;
    }
    const XEvent& e = message.msg.x11.event;
    XPointerEvent out;
    switch (e.type) {
    case GenericEvent: {
        // SDL selects motion through the input extension, so no core motion comes outside
        // grabs.
        const XGenericEventCookie& cookie = e.xcookie;
        // Only motion from the input extension is read; its data is only present when the cookie's
        // data has been fetched.
        if (cookie.extension != inputOpcode_ || cookie.evtype != XI_Motion ||
            cookie.data == nullptr) {
            return std::nullopt;
        }
        const auto* d = static_cast<const XIDeviceEvent*>(cookie.data);
        out.kind = XPointerEvent::Kind::Motion;
        out.window = d->event;
        // The input extension gives fractional coordinates; floor rounds down, so -0.5 becomes -1
        // where a cast would give 0.
        out.root = {int(std::floor(d->root_x)), int(std::floor(d->root_y))};
        out.state = unsigned(d->mods.effective);
        // X server times are 32-bit milliseconds.
        out.time = std::uint32_t(d->time);
        out.synthetic = d->send_event != 0;
        return out;
    }
    case MotionNotify:
        out.kind = XPointerEvent::Kind::Motion;
        out.window = e.xmotion.window;
        out.root = {e.xmotion.x_root, e.xmotion.y_root};
        out.state = e.xmotion.state;
        out.time = std::uint32_t(e.xmotion.time);
        out.synthetic = e.xmotion.send_event != 0;
        return out;
    case ButtonPress:
    case ButtonRelease:
        out.kind =
            e.type == ButtonPress ? XPointerEvent::Kind::Press : XPointerEvent::Kind::Release;
        out.window = e.xbutton.window;
        out.root = {e.xbutton.x_root, e.xbutton.y_root};
        out.button = e.xbutton.button;
        out.state = e.xbutton.state;
        out.time = std::uint32_t(e.xbutton.time);
        out.synthetic = e.xbutton.send_event != 0;
        return out;
    case EnterNotify:
    case LeaveNotify:
        out.kind = e.type == EnterNotify ? XPointerEvent::Kind::Enter : XPointerEvent::Kind::Leave;
        out.window = e.xcrossing.window;
        out.root = {e.xcrossing.x_root, e.xcrossing.y_root};
        out.state = e.xcrossing.state;
        out.time = std::uint32_t(e.xcrossing.time);
        out.synthetic = e.xcrossing.send_event != 0;
        // Crossings caused by a grab starting or ending carry NotifyGrab or NotifyUngrab instead
        // of NotifyNormal.
        out.crossingByGrab = e.xcrossing.mode != NotifyNormal;
        return out;
    default:
        return std::nullopt;
    }
}

std::optional<XFocusChange> X11Extras::focusChange(const SDL_SysWMmsg& message) {
    if (message.subsystem != SDL_SYSWM_X11) {
        return std::nullopt;
    }
    const XEvent& e = message.msg.x11.event;
    if (e.type != FocusIn && e.type != FocusOut) {
        return std::nullopt;
    }
    // Grabs (a manager's key binding, a move) and focus moving inside the window do not
    // change which window is active.
    if (e.xfocus.mode == NotifyGrab || e.xfocus.mode == NotifyUngrab ||
        e.xfocus.detail == NotifyInferior || e.xfocus.detail == NotifyPointer) {
        return std::nullopt;
    }
    // Xlib fills the event's serial with the last request the server had processed when it
    // produced the event.
    return XFocusChange{e.xfocus.window, e.type == FocusIn, e.xfocus.serial};
}

bool X11Extras::rootHasProperty(const char* name) const {
    // Only 32-bit properties yield items, so a property in another format counts as absent here.
    return !rootAtomList(name).empty();
}

// The 32-bit items of a root window property (atoms or window ids), empty when it is absent.
std::vector<unsigned long> X11Extras::rootAtomList(const char* name) const {
    ::Display* d = xdisplay(display_);
    // Only an existing atom is looked up: if no client ever named it, no window can carry the
    // property, and no atom is created on the server.
    Atom property = XInternAtom(d, name, True);
    if (property == None) {
        return {};
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Offset and length are in 32-bit units: at most 4096 items are read, and anything beyond is
    // left unread.
    if (XGetWindowProperty(d, root_, property, 0, 4096, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) != Success ||
        data == nullptr) {
        return {};
    }
    std::vector<unsigned long> out;
    if (format == 32) {
        // Xlib hands format-32 data to the client as an array of long, one per item.
        auto* items = reinterpret_cast<unsigned long*>(data);
        out.assign(items, items + count);
    }
    // The copy has been made, so Xlib's buffer is released on every path that got data.
    XFree(data);
    return out;
}

bool X11Extras::windowManagerRunning() const {
    // The conventions say a compliant manager names a child window of its own here; a stale
    // id left by a manager that died points nowhere, so the child is checked to exist.
    std::vector<unsigned long> check = rootAtomList("_NET_SUPPORTING_WM_CHECK");
    // An absent property or a zero id means no compliant manager.
    if (check.empty() || check.front() == 0) {
        return false;
    }
    XWindowAttributes attributes;
    // The query fails (and the error filter swallows the error) when the window is gone.
    return XGetWindowAttributes(xdisplay(display_), check.front(), &attributes) != 0;
}

bool X11Extras::windowManagerMoves() const {
    if (!windowManagerRunning()) {
        return false;
    }
    // An atom no client has named cannot appear in _NET_SUPPORTED either.
    Atom moveResize = XInternAtom(xdisplay(display_), "_NET_WM_MOVERESIZE", True);
    if (moveResize == None) {
        return false;
    }
    for (unsigned long atom : rootAtomList("_NET_SUPPORTED")) {
        if (atom == moveResize) {
            return true;
        }
    }
    return false;
}

bool X11Extras::compositorRunning() const {
    ::Display* d = xdisplay(display_);
    // One selection per screen, for example _NET_WM_CM_S0 on screen 0; the manager holds it while
    // it runs.
    std::string name = "_NET_WM_CM_S" + std::to_string(screen_);
    // Created if needed, because asking for a selection owner needs an atom.
    Atom selection = XInternAtom(d, name.c_str(), False);
    return XGetSelectionOwner(d, selection) != None;
}

void X11Extras::setShape(XWindowId window, const std::vector<gfx::Rect>* rects) {
    if (!shapes_) {
        return;
    }
    ::Display* d = xdisplay(display_);
    if (rects == nullptr) {
        // A None mask with ShapeSet removes the bounding shape, giving back the full rectangle.
        XShapeCombineMask(d, window, ShapeBounding, 0, 0, None, ShapeSet);
        return;
    }
    std::vector<XRectangle> xr;
    xr.reserve(rects->size());
    for (const gfx::Rect& r : *rects) {
        // X rectangles cannot be empty, so they are left out; an all-empty list gives an empty
        // shape.
        if (r.empty()) {
            continue;
        }
        // X rectangles hold 16-bit coordinates and sizes.
        xr.push_back(XRectangle{short(r.left), short(r.top), static_cast<unsigned short>(r.width()),
                                static_cast<unsigned short>(r.height())});
    }
    // The rectangles come from a region: banded and without overlaps.
    XShapeCombineRectangles(d, window, ShapeBounding, 0, 0, xr.data(), int(xr.size()), ShapeSet,
                            YXBanded);
}

void X11Extras::move(XWindowId window, gfx::Point topLeft) {
    // Sent without a round trip; it reaches the server at the next flush or sync.
    XMoveWindow(xdisplay(display_), window, topLeft.x, topLeft.y);
}

void X11Extras::setRole(XWindowId window, const std::string& role) {
    ::Display* d = xdisplay(display_);
    const Atom atom = XInternAtom(d, "WM_WINDOW_ROLE", False);
    // An empty role removes the property instead of storing an empty string.
    if (role.empty()) {
        XDeleteProperty(d, window, atom);
        return;
    }
    // Format 8 with the string's byte count, so no terminator is stored.
    XChangeProperty(d, window, atom, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(role.data()), int(role.size()));
}

void X11Extras::setIcons(XWindowId window, const std::vector<unsigned long>& data) {
    ::Display* d = xdisplay(display_);
    const Atom atom = XInternAtom(d, "_NET_WM_ICON", False);
    // Format 32 properties travel as longs on the client side, whatever their size.
    XChangeProperty(d, window, atom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
}

void X11Extras::setClass(XWindowId window, const std::string& name, const std::string& className) {
    XClassHint hint;
    // XClassHint takes non-const char pointers, so writable copies are handed to it.
    std::string n = name;
    std::string c = className;
    hint.res_name = n.data();
    hint.res_class = c.data();
    XSetClassHint(xdisplay(display_), window, &hint);
}

std::optional<gfx::Rect> X11Extras::workArea() const {
    const std::vector<unsigned long> v = rootAtomList("_NET_WORKAREA");
    // The first four values are x, y, width and height of desktop 0; a zero width or height is
    // treated as not announced.
    if (v.size() < 4 || v[2] == 0 || v[3] == 0) {
        return std::nullopt;
    }
    return gfx::Rect::fromSize(int(long(v[0])), int(long(v[1])), int(v[2]), int(v[3]));
}

void X11Extras::raise(XWindowId window) {
    XRaiseWindow(xdisplay(display_), window);
}

bool X11Extras::mapAndWait(XWindowId window, std::chrono::milliseconds limit) {
    ::Display* d = xdisplay(display_);
    // XMapRaised maps the window at the top of its siblings; the flush sends it before polling
    // starts.
    XMapRaised(d, window);
    XFlush(d);
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        XWindowAttributes attributes{};
        // Each check is a round trip. IsUnviewable also counts as mapped, since the map itself
        // took effect.
        if (XGetWindowAttributes(d, window, &attributes) != 0 &&
            attributes.map_state != IsUnmapped) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // Polls every 5 ms, so a 2-second limit means roughly 400 checks.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void X11Extras::restack(std::span<const XWindowId> topToBottom) {
    if (topToBottom.empty()) {
        return;
    }
    ::Display* d = xdisplay(display_);
    // XRestackWindows leaves the first window where it is and puts each following one just below
    // the one before, so raising the first window first brings the whole list to the top.
    XRaiseWindow(d, topToBottom.front());
    // A writable copy, since XRestackWindows takes a non-const array.
    std::vector<Window> windows(topToBottom.begin(), topToBottom.end());
    XRestackWindows(d, windows.data(), int(windows.size()));
}

unsigned long X11Extras::focus(XWindowId window) {
    return focusTo(window);
}

unsigned long X11Extras::nextSerial() const {
    // Read from the client's counter without contacting the server.
    return NextRequest(xdisplay(display_));
}

// Ties the header's constants to Xlib's values while keeping Xlib out of the header.
static_assert(X11Extras::kFocusNone == None && X11Extras::kFocusPointerRoot == PointerRoot);

XWindowId X11Extras::focusedWindow() const {
    Window focused = None;
    int revert = 0;
    // The revert mode is read but discarded.
    XGetInputFocus(xdisplay(display_), &focused, &revert);
    return focused;
}

unsigned long X11Extras::focusTo(XWindowId focused) {
    // Taken before the request is queued, so it is the serial of the XSetInputFocus that follows.
    unsigned long serial = NextRequest(xdisplay(display_));
    // RevertToParent: if the focused window becomes unviewable, the focus goes to its parent.
    XSetInputFocus(xdisplay(display_), focused, RevertToParent, CurrentTime);
    return serial;
}

bool X11Extras::grabPointer(XWindowId window) {
    constexpr unsigned mask =
        ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;
    // owner_events False reports every pointer event to the grab window; no confine window and no
    // cursor change.
    int status = XGrabPointer(xdisplay(display_), window, False, mask, GrabModeAsync, GrabModeAsync,
                              None, None, CurrentTime);
    // AlreadyGrabbed, GrabNotViewable, GrabFrozen and GrabInvalidTime all give false.
    return status == GrabSuccess;
}

void X11Extras::ungrabPointer() {
    XUngrabPointer(xdisplay(display_), CurrentTime);
    // Flushed so the server drops the grab at once instead of at the next flush.
    XFlush(xdisplay(display_));
}

X11Extras::Pointer X11Extras::queryPointer() const {
    Window rootReturn = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned mask = 0;
    Pointer out;
    // Returns False when the pointer is on another screen; the result then keeps zero coordinates
    // and no buttons.
    if (XQueryPointer(xdisplay(display_), root_, &rootReturn, &child, &rootX, &rootY, &x, &y,
                      &mask) != 0) {
        out.root = {rootX, rootY};
        out.buttons = mask;
    }
    return out;
}

void X11Extras::sendLeftPress(XWindowId window, gfx::Point root, gfx::Point local) {
    XEvent e{};
    e.xbutton.type = ButtonPress;
    e.xbutton.display = xdisplay(display_);
    e.xbutton.window = window;
    e.xbutton.root = root_;
    e.xbutton.subwindow = None;
    e.xbutton.time = CurrentTime;
    e.xbutton.x = local.x;
    e.xbutton.y = local.y;
    e.xbutton.x_root = root.x;
    e.xbutton.y_root = root.y;
    // State 0: no buttons or modifiers held before the press.
    e.xbutton.state = 0;
    e.xbutton.button = Button1;
    e.xbutton.same_screen = True;
    // An empty event mask delivers the event to the window's creator: this program.
    XSendEvent(xdisplay(display_), window, False, 0, &e);
    // Flushed so the server delivers the press before the caller goes on.
    XFlush(xdisplay(display_));
}

void X11Extras::flush() {
    XFlush(xdisplay(display_));
}

void X11Extras::sync() {
    // False keeps queued events, so the caller can still process what the server sent.
    XSync(xdisplay(display_), False);
}

} // namespace lumetta::display
