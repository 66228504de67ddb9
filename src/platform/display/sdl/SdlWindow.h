#pragma once

#include "platform/display/DisplayEvent.h"
#include "platform/display/sdl/X11Extras.h"
#include "platform/gfx/Region.h"
#include "platform/gfx/Surface.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

struct SDL_Window;

namespace lumetta::display {

// One top-level window of the SDL display: SDL's window, the X window behind it, where the
// layer put it and what it shows.
struct SdlWindow {
    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    NativeWindowId id = 0;
    SDL_Window* sdl = nullptr;
    std::uint32_t sdlId = 0;
    XWindowId xwindow = 0;
    bool popup = false;
    gfx::Rect rect; // where the layer put it
    gfx::Surface pixels;
    bool visible = false; // the layer shows it
    bool minimized = false;
    bool mapped = false; // the X window is on the screen
    // Activated while it could not be on the screen yet (no size so far): it takes the focus
    // when it gets there, instead of handing it back as a window merely shown does.
    bool activateWhenMapped = false;
    bool moveArmed = false;
    // The layer paints straight into SDL's window surface: presenting copies nothing.
    bool direct = false;
    // SDL's window surface holds everything presented so far.
    bool surfaceCurrent = false;
    // Something has been presented from these pixels.
    bool presented = false;
    // SDL may have let go of the surface the pixels lie in; they are not to be used before
    // they are made again.
    bool surfaceDropped = false;
    // The server lost some of the window's pixels; restored once the events at hand are read.
    bool exposed = false;
    std::optional<gfx::Region> shape;
    std::optional<gfx::SysColor> key;
    gfx::Region keyed; // pixels of the key colour, cut out of the shape
    bool shaped = false;
};

// The display's windows by their ids.
class SdlWindows {
public:
    SdlWindow* find(NativeWindowId id) const;
    SdlWindow* findX(XWindowId window) const;
    SdlWindow* findSdl(std::uint32_t sdlId) const;
    void add(std::unique_ptr<SdlWindow> window);
    // Out of the table first, then destroyed: SDL reports the destruction to the event watch,
    // which must no longer find it.
    void destroy(NativeWindowId id);
    void clear() { windows_.clear(); }
    bool empty() const { return windows_.empty(); }
    template <typename F> void forEach(F&& f) const {
        for (const auto& [id, window] : windows_) {
            f(*window);
        }
    }

private:
    std::map<NativeWindowId, std::unique_ptr<SdlWindow>> windows_;
};

// An event about the window as a whole.
DisplayEvent windowEvent(DisplayEvent::Type type, const SdlWindow& window);

} // namespace lumetta::display
