#include "platform/display/sdl/SdlDisplay.h"

#include "platform/display/sdl/KeyedPixels.h"
#include "platform/display/sdl/SdlKeys.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

// Present only in sanitizer builds; see LeakCheckPause.
extern "C" {
__attribute__((weak)) void __lsan_disable();
__attribute__((weak)) void __lsan_enable();
}

namespace lumetta::display {

namespace {

// SDL opens D-Bus (screen saver, input method) while it starts, and libdbus keeps what it
// allocates then for the life of the process, out of our reach. The leak checker of sanitizer
// builds is told to look away from that start only.
class LeakCheckPause {
public:
    LeakCheckPause() {
        if (__lsan_disable != nullptr) {
            __lsan_disable();
        }
    }
    ~LeakCheckPause() {
        if (__lsan_enable != nullptr) {
            __lsan_enable();
        }
    }
    LeakCheckPause(const LeakCheckPause&) = delete;
    LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};

bool startVideo() {
    LeakCheckPause pause;
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// A window may ask the manager for a move; its hit test then answers "draggable" once, for the
// press the display sends it for that purpose.
SDL_HitTestResult SDLCALL answerHitTest(SDL_Window*, const SDL_Point*, void* data) {
    bool* armed = static_cast<bool*>(data);
    if (*armed) {
        *armed = false;
        return SDL_HITTEST_DRAGGABLE;
    }
    return SDL_HITTEST_NORMAL;
}

// Beyond this many rectangles one bounding rectangle is cheaper to send.
constexpr std::size_t kMaxPresentRects = 32;

SDL_SystemCursor systemCursor(Cursor cursor) {
    switch (cursor) {
    case Cursor::Arrow:
        return SDL_SYSTEM_CURSOR_ARROW;
    case Cursor::Cross:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case Cursor::IBeam:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case Cursor::Hand:
        return SDL_SYSTEM_CURSOR_HAND;
    case Cursor::SizeAll:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case Cursor::Wait:
        return SDL_SYSTEM_CURSOR_WAIT;
    }
    return SDL_SYSTEM_CURSOR_ARROW;
}

std::optional<MouseButton> mouseButton(unsigned xButton) {
    switch (xButton) {
    case 1:
        return MouseButton::Left;
    case 2:
        return MouseButton::Middle;
    case 3:
        return MouseButton::Right;
    default:
        return std::nullopt;
    }
}

// Hints must be in place before the video subsystem starts. Environment variables still win
// over the defaults, except for the driver: shapes, grabs and pointer events need X11.
void setHints() {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    // The window framebuffer through a GL texture would recreate each window on its first use
    // (dropping its shape) and start a GL context per window for nothing.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Translucent windows need the compositor; SDL would ask it to step aside by default.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Grabs follow the layer's capture; SDL's own would release ours on every button release.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // SIGINT and SIGTERM end the program as usual instead of becoming an event nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
}

constexpr int kLargestIcon = 128;

// Straight (not premultiplied) ARGB, the form window icons are given in.
SDL_Surface* straightCopy(const gfx::Surface& picture) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, picture.width(), picture.height(), 32,
                                                      SDL_PIXELFORMAT_ARGB8888);
    if (out == nullptr) {
        return nullptr;
    }
    for (int y = 0; y < picture.height(); ++y) {
        auto src = picture.row(y);
        auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) +
                                                     std::ptrdiff_t(y) * out->pitch);
        for (int x = 0; x < picture.width(); ++x) {
            gfx::Pixel p = src[std::size_t(x)];
            std::uint8_t a = gfx::pixelAlpha(p);
            dst[x] = gfx::makePixel(a, gfx::unmultiplyChannel(gfx::pixelRed(p), a),
                                    gfx::unmultiplyChannel(gfx::pixelGreen(p), a),
                                    gfx::unmultiplyChannel(gfx::pixelBlue(p), a));
        }
    }
    return out;
}

} // namespace

std::unique_ptr<SdlDisplay> SdlDisplay::open(std::string& error) {
    std::unique_ptr<SdlDisplay> display(new SdlDisplay());
    if (!display->init(error)) {
        return nullptr;
    }
    return display;
}

bool SdlDisplay::init(std::string& error) {
    setHints();
    // Before SDL starts: SDL keeps the handler it finds and puts it back when it quits, before
    // it closes its connections, which reads the errors still on their way.
    X11Extras::installErrorFilter();
    if (!startVideo()) {
        X11Extras::removeErrorFilter();
        error = std::string("no X server to show windows on (") + SDL_GetError() + ")";
        return false;
    }
    // Shapes, grabs and pointer events need the X11 driver; the hint asks for it, and a server
    // SDL cannot reach leaves the start above failing.
    if (const char* driver = SDL_GetCurrentVideoDriver();
        driver == nullptr || std::strcmp(driver, "x11") != 0) {
        error = "the SDL display needs an X server (X11 or XWayland)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        X11Extras::removeErrorFilter();
        return false;
    }
    started_ = true;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL}) {
        SDL_EventState(type, SDL_IGNORE);
    }
    wakeEventType_ = SDL_RegisterEvents(1);
    SDL_StopTextInput();
    uiThread_ = std::this_thread::get_id();
    SDL_AddEventWatch(&SdlDisplay::watchEvent, this);
    return true;
}

SdlDisplay::~SdlDisplay() {
    if (!started_) {
        return;
    }
    SDL_DelEventWatch(&SdlDisplay::watchEvent, this);
    if (grabbed_ && x11_) {
        x11_->ungrabPointer();
    }
    windows_.clear();
    for (SDL_Cursor* c : cursors_) {
        if (c != nullptr) {
            SDL_FreeCursor(c);
        }
    }
    if (wakeWindow_ != nullptr) {
        SDL_DestroyWindow(wakeWindow_);
    }
    wm_.reset();
    x11_.reset();
    // Closing the connections reads the errors still on their way, such as a wake-up another
    // thread sent to a window that has just gone: the filter, which SDL puts back as the handler
    // it found, stays until they are read.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    X11Extras::removeErrorFilter();
}

// SDL's connection to the server is reached through one of its windows. The first window the
// program makes serves, so that nothing else stands before its first frame; asked before that, a
// hidden window serves instead. The hidden window also wakes SDL's waits (SDL waits without
// polling only while it has a window to be woken through); it is made after the first frame.
bool SdlDisplay::connect(SDL_Window* through) {
    if (x11_) {
        return true;
    }
    x11_ = X11Extras::forWindow(through);
    if (!x11_) {
        return false;
    }
    wm_.emplace(*x11_, windows_, [this](DisplayEvent e) { emit(std::move(e)); });
    capabilities_.shapes = x11_->shapesAvailable();
    capabilities_.colorKey = capabilities_.shapes;
    capabilities_.constantAlpha = x11_->compositorRunning();
    capabilities_.moveByDrag = true;
    return true;
}

void SdlDisplay::connectThroughWakeWindow() {
    if (wakeWindow_ == nullptr) {
        wakeWindow_ = SDL_CreateWindow("", 0, 0, 1, 1,
                                       SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS |
                                           SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_UTILITY);
    }
    if (!connect(wakeWindow_)) {
        // The X11 driver's windows always name their server.
        std::fprintf(stderr, "display: SDL's X11 window names no X server\n");
        std::abort();
    }
}

DisplayCapabilities SdlDisplay::capabilities() {
    if (!x11_) {
        connectThroughWakeWindow();
    }
    return capabilities_;
}

gfx::Size SdlDisplay::screenSize() const {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(0, &bounds) != 0) {
        return {1024, 768};
    }
    return {bounds.w, bounds.h};
}

gfx::Rect SdlDisplay::workArea() {
    if (x11_) {
        if (std::optional<gfx::Rect> area = x11_->workArea()) {
            return *area;
        }
    }
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        return gfx::Rect::fromSize(usable.x, usable.y, usable.w, usable.h);
    }
    const gfx::Size s = screenSize();
    return gfx::Rect::fromSize(0, 0, s.width, s.height);
}

void SdlDisplay::setApplicationClass(const std::string& name, const std::string& className) {
    applicationName_ = name;
    applicationClass_ = className;
}

XWindowId SdlDisplay::x11Window(NativeWindowId window) const {
    const SdlWindow* n = windows_.find(window);
    return n != nullptr ? n->xwindow : 0;
}

bool SdlDisplay::windowManagerRunning() {
    if (!x11_) {
        connectThroughWakeWindow();
    }
    return wm_->managed();
}

// --- windows ---

NativeWindowId SdlDisplay::createWindow(const WindowSpec& desc) {
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
    if (desc.popup) {
        // Menus and tooltips: placed by us, no task-bar entry, never managed.
        flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
    }
    if (desc.topmost) {
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    }
    SDL_Window* sdl =
        SDL_CreateWindow(desc.title.c_str(), desc.rect.left, desc.rect.top,
                         std::max(1, desc.rect.width()), std::max(1, desc.rect.height()), flags);
    if (sdl == nullptr) {
        return 0;
    }
    if (!connect(sdl)) {
        SDL_DestroyWindow(sdl);
        return 0;
    }
    auto n = std::make_unique<SdlWindow>();
    n->id = nextId_++;
    n->sdl = sdl;
    n->sdlId = SDL_GetWindowID(sdl);
    n->xwindow = X11Extras::windowOf(sdl);
    n->popup = desc.popup;
    n->rect = desc.rect;
    if (x11_ && n->xwindow != 0 && !applicationClass_.empty()) {
        // Before the window is mapped: the desktop matches it to its launcher then.
        x11_->setClass(n->xwindow, applicationName_, applicationClass_);
    }
    makeFrameBuffer(*n);
    if (const SdlWindow* owner = windows_.find(desc.owner); owner != nullptr && !desc.popup) {
        // Kept above its owner by the manager, and without a task-bar entry of its own.
        SDL_SetWindowModalFor(sdl, owner->sdl);
    }
    if (!desc.popup) {
        SDL_SetWindowHitTest(sdl, &answerHitTest, &n->moveArmed);
    }
    NativeWindowId id = n->id;
    windows_.add(std::move(n));
    wm_->added(id);
    return id;
}

void SdlDisplay::destroyWindow(NativeWindowId window) {
    SdlWindow* n = windows_.find(window);
    if (n == nullptr) {
        return;
    }
    if (capture_ == window) {
        setMouseCapture(window, false);
    }
    wm_->removed(window);
    windows_.destroy(window);
    std::erase_if(pending_, [&](const DisplayEvent& e) { return e.window == window; });
}

void SdlDisplay::setWindowTitle(NativeWindowId window, const std::string& title) {
    if (SdlWindow* n = windows_.find(window)) {
        SDL_SetWindowTitle(n->sdl, title.c_str());
    }
}

void SdlDisplay::setWindowRect(NativeWindowId window, const gfx::Rect& rect) {
    SdlWindow* n = windows_.find(window);
    if (n == nullptr) {
        return;
    }
    bool resized = rect.size() != n->rect.size();
    n->rect = rect;
    if (resized) {
        // SDL's window surface goes with the old size; so do pixels over it.
        n->pixels = gfx::Surface();
        n->direct = false;
        SDL_SetWindowSize(n->sdl, std::max(1, rect.width()), std::max(1, rect.height()));
        makeFrameBuffer(*n);
        n->keyed = gfx::Region();
        applyShape(*n);
    }
    // Straight to the server: SDL's own move waits for the move to show, ~10 ms each, which a
    // window following the pointer cannot afford.
    x11_->move(n->xwindow, rect.topLeft());
    wm_->updateMapping(*n);
}

void SdlDisplay::showWindow(NativeWindowId window, bool visible, bool activate) {
    SdlWindow* n = windows_.find(window);
    if (n == nullptr) {
        return;
    }
    if (n->visible != visible) {
        n->visible = visible;
        wm_->updateMapping(*n, visible && activate);
    }
    if (visible && activate) {
        activateWindow(window);
    }
}

void SdlDisplay::restackWindows(const std::vector<NativeWindowId>& bottomToTop) {
    wm_->restack(bottomToTop);
}

void SdlDisplay::setTopmost(NativeWindowId window, bool topmost) {
    SdlWindow* n = windows_.find(window);
    if (n == nullptr) {
        return;
    }
    SDL_SetWindowAlwaysOnTop(n->sdl, topmost ? SDL_TRUE : SDL_FALSE);
}

void SdlDisplay::minimizeWindow(NativeWindowId window) {
    if (SdlWindow* n = windows_.find(window)) {
        wm_->minimize(*n);
    }
}

void SdlDisplay::restoreWindow(NativeWindowId window) {
    if (SdlWindow* n = windows_.find(window)) {
        wm_->restore(*n);
    }
}

void SdlDisplay::activateWindow(NativeWindowId window) {
    if (SdlWindow* n = windows_.find(window)) {
        wm_->activate(*n);
    }
}

void SdlDisplay::setWindowShape(NativeWindowId window, const gfx::Region* region) {
    SdlWindow* n = windows_.find(window);
    if (n == nullptr) {
        return;
    }
    n->shape = region != nullptr ? std::optional<gfx::Region>(*region) : std::nullopt;
    applyShape(*n);
}

// The window's outline: its region (or its whole rectangle) without the pixels of its key
// colour, which are thereby neither shown nor take input, as on Windows.
void SdlDisplay::applyShape(SdlWindow& n) {
    if (!capabilities_.shapes) {
        return;
    }
    if (!n.shape && n.keyed.empty()) {
        if (n.shaped) {
            x11_->setShape(n.xwindow, nullptr);
            n.shaped = false;
        }
        return;
    }
    gfx::Region outline =
        n.shape ? *n.shape : gfx::Region(gfx::Rect{0, 0, n.rect.width(), n.rect.height()});
    outline.subtract(n.keyed);
    std::vector<gfx::Rect> rects = outline.rects();
    x11_->setShape(n.xwindow, &rects);
    n.shaped = true;
}

void SdlDisplay::setWindowAlpha(NativeWindowId window, std::uint8_t alpha,
                                std::optional<gfx::SysColor> key) {
    SdlWindow* n = windows_.find(window);
    if (n == nullptr) {
        return;
    }
    SDL_SetWindowOpacity(n->sdl, float(alpha) / 255.0f);
    if (key == n->key) {
        return;
    }
    n->key = key;
    n->keyed = key ? keyedPixels(n->pixels, n->pixels.bounds(), *key) : gfx::Region();
    applyShape(*n);
}

void SdlDisplay::setWindowRole(NativeWindowId window, const std::string& role) {
    SdlWindow* n = windows_.find(window);
    if (n == nullptr || !x11_ || n->xwindow == 0) {
        return;
    }
    x11_->setRole(n->xwindow, role);
    x11_->flush();
}

void SdlDisplay::setWindowIcons(NativeWindowId window, const std::vector<gfx::Surface>& icons) {
    SdlWindow* n = windows_.find(window);
    if (n == nullptr) {
        return;
    }
    if (!x11_ || n->xwindow == 0) {
        // Elsewhere SDL takes one picture: the largest.
        const gfx::Surface* largest = nullptr;
        for (const gfx::Surface& icon : icons) {
            if (!icon.empty() && (largest == nullptr || icon.width() > largest->width())) {
                largest = &icon;
            }
        }
        if (largest != nullptr) {
            if (SDL_Surface* s = straightCopy(*largest)) {
                SDL_SetWindowIcon(n->sdl, s);
                SDL_FreeSurface(s);
            }
        }
        return;
    }
    std::vector<unsigned long> data;
    for (const gfx::Surface& icon : icons) {
        // Pictures up to 128 pixels keep the property within one ordinary request (256 KiB);
        // desktops draw no larger icons for a window.
        if (icon.empty() || icon.width() > kLargestIcon || icon.height() > kLargestIcon) {
            continue;
        }
        data.push_back(static_cast<unsigned long>(icon.width()));
        data.push_back(static_cast<unsigned long>(icon.height()));
        for (int y = 0; y < icon.height(); ++y) {
            for (gfx::Pixel p : icon.row(y)) {
                const std::uint8_t a = gfx::pixelAlpha(p);
                data.push_back(gfx::makePixel(a, gfx::unmultiplyChannel(gfx::pixelRed(p), a),
                                              gfx::unmultiplyChannel(gfx::pixelGreen(p), a),
                                              gfx::unmultiplyChannel(gfx::pixelBlue(p), a)));
            }
        }
    }
    if (!data.empty()) {
        x11_->setIcons(n->xwindow, data);
        x11_->flush();
    }
}

// --- pixels ---

gfx::Surface& SdlDisplay::frameBuffer(NativeWindowId window) {
    static gfx::Surface none;
    SdlWindow* n = windows_.find(window);
    if (n == nullptr) {
        return none;
    }
    remakeDroppedFrameBuffer(*n);
    return n->pixels;
}

// When SDL's window surface is laid out like ours (32-bit pixels whose top byte the server
// ignores) and has the window's size, the layer paints straight into it; otherwise into pixels
// of our own that presenting copies over.
void SdlDisplay::makeFrameBuffer(SdlWindow& n) {
    n.pixels = gfx::Surface();
    n.direct = false;
    n.surfaceCurrent = false;
    n.presented = false;
    n.surfaceDropped = false;
    if (n.rect.empty()) {
        return;
    }
    SDL_Surface* s = SDL_GetWindowSurface(n.sdl);
    bool sameLayout = s != nullptr && s->format->BytesPerPixel == 4 && s->pitch % 4 == 0 &&
                      (s->format->format == SDL_PIXELFORMAT_RGB888 ||
                       s->format->format == SDL_PIXELFORMAT_ARGB8888);
    if (sameLayout && s->w == n.rect.width() && s->h == n.rect.height()) {
        n.pixels =
            gfx::Surface::over(static_cast<gfx::Pixel*>(s->pixels), s->w, s->h, s->pitch / 4);
        n.direct = !n.pixels.empty();
        n.surfaceCurrent = n.direct;
    }
    if (!n.direct) {
        n.pixels = gfx::Surface(n.rect.width(), n.rect.height());
    }
}

// SDL may drop its window surface on every size change it reports, even one to the size the
// window already has (the server's late notices of earlier sizes come in too). The pixels that
// lie in it are kept as our own from then on. Until something is presented they hold nothing
// worth keeping, so instead they are made again from SDL's surface when next used.
void SdlDisplay::detachFrameBuffer(SdlWindow& n) {
    if (!n.direct) {
        n.surfaceCurrent = false;
        return;
    }
    if (!n.presented) {
        n.surfaceDropped = true;
        n.surfaceCurrent = false;
        return;
    }
    gfx::Surface own = n.pixels.clone();
    n.pixels = std::move(own);
    n.direct = false;
    n.surfaceCurrent = false;
}

void SdlDisplay::remakeDroppedFrameBuffer(SdlWindow& n) {
    if (n.surfaceDropped) {
        makeFrameBuffer(n);
    }
}

void SdlDisplay::copyToWindowSurface(SdlWindow& n, const std::vector<gfx::Rect>& rects) {
    if (n.pixels.empty()) {
        return;
    }
    std::vector<SDL_Rect> updates;
    if (n.direct) {
        for (const gfx::Rect& r : rects) {
            updates.push_back(SDL_Rect{r.left, r.top, r.width(), r.height()});
        }
    } else {
        SDL_Surface* target = SDL_GetWindowSurface(n.sdl);
        if (target == nullptr) {
            return;
        }
        const gfx::Rect limit =
            gfx::Rect{0, 0, target->w, target->h}.intersected(n.pixels.bounds());
        const int srcPitch = n.pixels.stride() * int(sizeof(gfx::Pixel));
        for (const gfx::Rect& wanted : rects) {
            gfx::Rect r = wanted.intersected(limit);
            if (r.empty()) {
                continue;
            }
            auto* dst = static_cast<std::uint8_t*>(target->pixels) +
                        std::ptrdiff_t(r.top) * target->pitch +
                        std::ptrdiff_t(r.left) * target->format->BytesPerPixel;
            const gfx::Pixel* src = n.pixels.row(r.top).data() + r.left;
            SDL_ConvertPixels(r.width(), r.height(), SDL_PIXELFORMAT_ARGB8888, src, srcPitch,
                              target->format->format, dst, target->pitch);
            updates.push_back(SDL_Rect{r.left, r.top, r.width(), r.height()});
        }
        if (rects.size() == 1 && rects.front() == n.pixels.bounds() && limit == n.pixels.bounds()) {
            n.surfaceCurrent = true;
        }
    }
    if (n.mapped && !updates.empty()) {
        SDL_UpdateWindowSurfaceRects(n.sdl, updates.data(), int(updates.size()));
        ++framesSent_;
    }
}

void SdlDisplay::present(NativeWindowId window, const gfx::Region& changed) {
    SdlWindow* n = windows_.find(window);
    if (n == nullptr) {
        return;
    }
    remakeDroppedFrameBuffer(*n);
    if (n->pixels.empty()) {
        return;
    }
    gfx::Region area = changed;
    area.intersect(n->pixels.bounds());
    if (area.empty()) {
        return;
    }
    if (n->key) {
        gfx::Region keyed = n->keyed;
        for (const gfx::Rect& r : area.rects()) {
            keyed.subtract(r);
            keyed.unite(keyedPixels(n->pixels, r, *n->key));
        }
        if (!(keyed == n->keyed)) {
            n->keyed = std::move(keyed);
            applyShape(*n);
        }
    }
    std::vector<gfx::Rect> rects = area.rects();
    if (!n->surfaceCurrent) {
        // SDL's copy holds nothing yet: all of it, so that later exposures need no copy.
        rects = {n->pixels.bounds()};
    } else if (rects.size() > kMaxPresentRects) {
        rects = {area.bounds()};
    }
    copyToWindowSurface(*n, rects);
    n->presented = true;
    // Once the first frame is out, the hidden window is made for the rest of the run, so that
    // SDL always has a window to be woken through that no program window's end takes away.
    if (wakeWindow_ == nullptr) {
        connectThroughWakeWindow();
    }
}

void SdlDisplay::presentAll(SdlWindow& n) {
    copyToWindowSurface(n, {n.pixels.bounds()});
}

// The server lost the window's pixels: SDL's copy holds them, unless the window was sized.
// Before the first frame there is nothing to restore: the layer is about to paint the window it
// has just shown, and a frame of its empty pixels would only hold that up.
void SdlDisplay::exposed(SdlWindow& n) {
    if (!n.mapped || !n.presented) {
        return;
    }
    remakeDroppedFrameBuffer(n);
    if (n.surfaceCurrent && SDL_UpdateWindowSurface(n.sdl) == 0) {
        ++framesSent_;
        return;
    }
    presentAll(n);
}

// The server reports a lost area as several rectangles (one per band of a shaped window); the
// window is sent once for all of them.
void SdlDisplay::restoreExposed() {
    windows_.forEach([this](SdlWindow& n) {
        if (n.exposed) {
            n.exposed = false;
            exposed(n);
        }
    });
}

// --- input ---

void SdlDisplay::setCursor(Cursor cursor) {
    auto index = std::size_t(cursor);
    if (index >= cursors_.size()) {
        return;
    }
    if (cursors_[index] == nullptr) {
        cursors_[index] = SDL_CreateSystemCursor(systemCursor(cursor));
    }
    cursor_ = cursor;
    if (cursors_[index] != nullptr) {
        SDL_SetCursor(cursors_[index]);
    }
}

void SdlDisplay::setMouseCapture(NativeWindowId window, bool captured) {
    SdlWindow* n = windows_.find(window);
    if (captured) {
        if (n == nullptr) {
            return;
        }
        capture_ = window;
        // A grab by another client (a manager's move, say) leaves us with X's own grab, which
        // still holds while a button is down.
        grabbed_ = n->mapped && x11_->grabPointer(n->xwindow);
        x11_->flush();
        return;
    }
    if (capture_ != window) {
        return;
    }
    capture_ = 0;
    if (grabbed_) {
        x11_->ungrabPointer();
        grabbed_ = false;
    }
}

void SdlDisplay::startTextInput(NativeWindowId window, const gfx::Rect& caret) {
    if (windows_.find(window) == nullptr) {
        return;
    }
    SDL_Rect r{caret.left, caret.top, std::max(1, caret.width()), std::max(1, caret.height())};
    SDL_SetTextInputRect(&r);
    if (!textInput_) {
        SDL_StartTextInput();
        textInput_ = true;
    }
}

void SdlDisplay::stopTextInput() {
    if (textInput_) {
        SDL_StopTextInput();
        textInput_ = false;
    }
}

std::string SdlDisplay::clipboardText() {
    char* text = SDL_GetClipboardText();
    if (text == nullptr) {
        return {};
    }
    std::string out = text;
    SDL_free(text);
    return out;
}

void SdlDisplay::setClipboardText(const std::string& text) {
    SDL_SetClipboardText(text.c_str());
}

bool SdlDisplay::beginMove(NativeWindowId window) {
    SdlWindow* n = windows_.find(window);
    return n != nullptr && wm_->beginMove(*n, [this] {
        if (grabbed_) {
            x11_->ungrabPointer();
            grabbed_ = false;
        }
    });
}

// --- events ---

void SdlDisplay::emit(DisplayEvent event) {
    pending_.push_back(std::move(event));
}

// Events are translated as SDL queues them (the input extension's event data is gone by the
// time a queued copy is polled), so that pointer, key and window events keep their order.
int SdlDisplay::watchEvent(void* self, SDL_Event* event) {
    auto* display = static_cast<SdlDisplay*>(self);
    // The wake-up event comes from other threads; it only ends a wait.
    if (event->type == display->wakeEventType_ ||
        std::this_thread::get_id() != display->uiThread_) {
        return 0;
    }
    display->handleSdlEvent(*event);
    return 0;
}

bool SdlDisplay::pollEvent(DisplayEvent& event) {
    if (pending_.empty()) {
        // Pumping fills pending_ through the watch; the queued copies are done with.
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0) {
            if (e.type == wakeEventType_) {
                wakePending_.store(false);
            }
        }
        restoreExposed();
    }
    if (pending_.empty() && wm_) {
        wm_->settle();
    }
    if (pending_.empty()) {
        return false;
    }
    event = std::move(pending_.front());
    pending_.pop_front();
    return true;
}

void SdlDisplay::waitEvents(std::optional<core::Duration> timeout) {
    if (!pending_.empty()) {
        return;
    }
    if (windows_.empty()) {
        connectThroughWakeWindow();
    }
    x11_->flush();
    if (std::optional<core::Duration> look = wm_->nextLook()) {
        timeout = timeout ? std::min(*timeout, *look) : *look;
    }
    int ms = -1;
    if (timeout) {
        // Rounded up, so that a timer due in under a millisecond is not polled for in a spin.
        auto rounded = std::chrono::ceil<std::chrono::milliseconds>(*timeout).count();
        ms = int(std::clamp<std::int64_t>(rounded, 0, std::numeric_limits<int>::max()));
    }
    SDL_WaitEventTimeout(nullptr, ms);
}

void SdlDisplay::wake() {
    if (wakePending_.exchange(true)) {
        return;
    }
    SDL_Event e{};
    e.type = wakeEventType_;
    SDL_PushEvent(&e);
}

void SdlDisplay::handleSdlEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_SYSWMEVENT:
        if (!x11_) {
            return;
        }
        if (auto pointer = x11_->pointerEvent(*e.syswm.msg)) {
            handlePointer(*pointer);
        } else if (auto focus = X11Extras::focusChange(*e.syswm.msg)) {
            wm_->focusChanged(*focus);
        }
        return;
    case SDL_WINDOWEVENT:
        handleWindowEvent(e.window);
        return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        handleKey(e.key);
        return;
    case SDL_TEXTINPUT:
        if (textInput_ && e.text.text[0] != '\0') {
            DisplayEvent out;
            out.type = DisplayEvent::Type::Text;
            out.window = wm_->active();
            out.text = e.text.text;
            emit(std::move(out));
        }
        return;
    default:
        return;
    }
}

void SdlDisplay::handleWindowEvent(const SDL_WindowEvent& e) {
    SdlWindow* n = windows_.findSdl(e.windowID);
    if (n == nullptr) {
        return;
    }
    switch (e.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        n->exposed = true;
        return;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        detachFrameBuffer(*n);
        return;
    case SDL_WINDOWEVENT_MOVED: {
        gfx::Point at{e.data1, e.data2};
        if (at == n->rect.topLeft()) {
            return;
        }
        n->rect = gfx::Rect::fromSize(at.x, at.y, n->rect.width(), n->rect.height());
        DisplayEvent out = windowEvent(DisplayEvent::Type::Moved, *n);
        out.point = at;
        emit(std::move(out));
        return;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
        if (!n->minimized) {
            n->minimized = true;
            emit(windowEvent(DisplayEvent::Type::Minimized, *n));
        }
        return;
    case SDL_WINDOWEVENT_RESTORED:
        if (n->minimized) {
            n->minimized = false;
            emit(windowEvent(DisplayEvent::Type::Restored, *n));
        }
        return;
    case SDL_WINDOWEVENT_CLOSE:
        emit(windowEvent(DisplayEvent::Type::CloseRequested, *n));
        return;
    default:
        return;
    }
}

void SdlDisplay::handleKey(const SDL_KeyboardEvent& e) {
    int key = virtualKeyFromSdl(e.keysym.sym, e.keysym.scancode);
    if (key == 0) {
        return;
    }
    DisplayEvent out;
    out.type = e.type == SDL_KEYDOWN ? DisplayEvent::Type::KeyDown : DisplayEvent::Type::KeyUp;
    out.window = wm_->active();
    if (out.window == 0) {
        if (const SdlWindow* n = windows_.findSdl(e.windowID)) {
            out.window = n->id;
        }
    }
    out.key = key;
    out.repeat = e.repeat != 0;
    out.modifiers = modifiersFromSdl(e.keysym.mod);
    emit(std::move(out));
}

void SdlDisplay::handlePointer(const XPointerEvent& p) {
    // Our own presses (for the manager's move) are not the user's.
    if (p.synthetic) {
        return;
    }
    SdlWindow* over = windows_.findX(p.window);
    SdlWindow* target = capture_ != 0 ? windows_.find(capture_) : over;
    if (target == nullptr) {
        return;
    }
    DisplayEvent out = windowEvent(DisplayEvent::Type::MouseMove, *target);
    out.point = {p.root.x - target->rect.left, p.root.y - target->rect.top};
    out.modifiers = modifiersFromX11(p.state);
    switch (p.kind) {
    case XPointerEvent::Kind::Enter:
        if (p.crossingByGrab) {
            return;
        }
        [[fallthrough]];
    case XPointerEvent::Kind::Motion:
        emit(std::move(out));
        return;
    case XPointerEvent::Kind::Leave:
        if (p.crossingByGrab || over == nullptr) {
            return;
        }
        emit(windowEvent(DisplayEvent::Type::MouseLeft, *over));
        return;
    case XPointerEvent::Kind::Press:
        if (p.button == 4 || p.button == 5) {
            out.type = DisplayEvent::Type::Wheel;
            out.wheelDelta = p.button == 4 ? 120 : -120;
            emit(std::move(out));
            return;
        }
        if (auto button = mouseButton(p.button)) {
            wm_->lookForManager();
            bool continues = lastPress_ && lastPress_->button == p.button &&
                             p.time - lastPress_->time <= std::uint32_t(kDoubleClickMs) &&
                             std::abs(p.root.x - lastPress_->root.x) <= kDoubleClickDistance &&
                             std::abs(p.root.y - lastPress_->root.y) <= kDoubleClickDistance;
            int sequence = continues ? lastPress_->sequence + 1 : 1;
            lastPress_ = LastPress{p.time, p.root, p.button, sequence};
            out.type = DisplayEvent::Type::ButtonDown;
            out.button = *button;
            out.clicks = clickCountFor(sequence);
            emit(std::move(out));
        }
        return;
    case XPointerEvent::Kind::Release:
        if (auto button = mouseButton(p.button)) {
            out.type = DisplayEvent::Type::ButtonUp;
            out.button = *button;
            emit(std::move(out));
        }
        return;
    }
}

} // namespace lumetta::display
