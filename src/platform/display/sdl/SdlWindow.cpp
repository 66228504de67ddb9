/*
 * Owns each window's SDL and X state and finds it by the layer's id, the X window or SDL's id.
 * Destruction releases the pixels before SDL's window goes.
 */
#include "platform/display/sdl/SdlWindow.h"

#include <SDL.h>

namespace lumetta::display {

SdlWindow::~SdlWindow() {
    // The pixels may be SDL's; they go first.
    pixels = gfx::Surface();
    if (sdl != nullptr) {
        SDL_DestroyWindow(sdl);
    }
}

SdlWindow* SdlWindows::find(NativeWindowId id) const {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : it->second.get();
}

// Scans every window linearly and returns the first whose X window matches, or null.
SdlWindow* SdlWindows::findX(XWindowId window) const {
    for (const auto& [id, w] : windows_) {
        if (w->xwindow == window) {
            return w.get();
        }
    }
    return nullptr;
}

SdlWindow* SdlWindows::findSdl(std::uint32_t sdlId) const {
    for (const auto& [id, w] : windows_) {
        if (w->sdlId == sdlId) {
            return w.get();
        }
    }
    return nullptr;
}

// The window is keyed by its own id; if that id is already in the table, the existing entry stays.
void SdlWindows::add(std::unique_ptr<SdlWindow> window) {
    NativeWindowId id = window->id;
    windows_.emplace(id, std::move(window));
}

void SdlWindows::destroy(NativeWindowId id) {
    // Resetting the extracted node runs the window's destructor; an unknown id yields an empty
    // node and does nothing.
    auto node = windows_.extract(id);
    node = {};
}

DisplayEvent windowEvent(DisplayEvent::Type type, const SdlWindow& window) {
    DisplayEvent e;
    e.type = type;
    e.window = window.id;
    return e;
}

} // namespace lumetta::display
