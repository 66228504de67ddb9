#pragma once

#include "platform/core/Clock.h"
#include "platform/display/DisplayEvent.h"
#include "platform/display/sdl/SdlWindow.h"
#include "platform/display/sdl/X11Extras.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace lumetta::display {

// What a window manager does for the SDL display's windows: putting them on the screen and
// taking them off, stacking them in the layer's order, focusing them, iconifying, and moving one
// by its body. On a bare server the display does all of it itself; where a manager runs it asks
// the manager and follows what the manager reports, telling the program only of the changes
// neither the program nor its own requests made.
class WindowManagement {
public:
    using Emit = std::function<void(DisplayEvent)>;
    WindowManagement(X11Extras& x11, SdlWindows& windows, Emit emit);

    // A manager that follows the desktop conventions runs; looked up again now.
    bool managed() const { return managed_; }
    void lookForManager();

    void added(NativeWindowId window);
    void removed(NativeWindowId window);
    // On the screen while the layer shows it, it is not minimised, and it has pixels. Activating:
    // the window takes the focus as it appears.
    void updateMapping(SdlWindow& window, bool activating = false);
    void restack(const std::vector<NativeWindowId>& bottomToTop);
    void minimize(SdlWindow& window);
    void restore(SdlWindow& window);

    // The window holding the focus for the program, as far as the display knows.
    NativeWindowId active() const { return active_; }
    void activate(SdlWindow& window);
    void focusChanged(const XFocusChange& change);

    // Hands a drag of the window's body to the manager, letting the display's pointer grab go
    // first; false when there is no manager to take it.
    bool beginMove(SdlWindow& window, const std::function<void()>& releaseGrab);

    // Between two waits: where the focus ended up once the manager has had its time, and the
    // release that ends a move the manager made.
    void settle();
    // How long a wait may last before settle() has something to look at; none: no limit.
    std::optional<core::Duration> nextLook() const;

private:
    bool mappedByManager(SdlWindow& window);
    void applyStacking();
    bool awaitingManager() const;
    void settleFocus();
    void checkMoveEnded();

    X11Extras& x11_;
    SdlWindows& windows_;
    Emit emit_;
    bool managed_ = false;
    std::vector<NativeWindowId> order_; // bottom to top, as the layer stacked them

    NativeWindowId active_ = 0;
    // Focus notices made before our latest focus request took effect are stale.
    unsigned long focusSerial_ = 0;
    // With a window manager: the window we asked it to focus, and when.
    NativeWindowId focusRequest_ = 0;
    std::uint64_t focusRequestTicks_ = 0;
    NativeWindowId moving_ = 0; // handed to the window manager, button not yet released
};

} // namespace lumetta::display
