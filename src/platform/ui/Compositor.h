#pragma once

#include "platform/display/DisplayBackend.h"
#include "platform/ui/Window.h"

#include <memory>
#include <vector>

namespace lumetta::ui {

class Desktop;

// What is drawn where: paints the parts of top-level windows that were invalidated, child
// windows over their parents, into the display's framebuffers, and presents them, all that was
// invalidated while one turn of the loop ran in one pass. Windows the display cannot make
// translucent or keyed are composed here over the windows below them, and again whenever what
// lies below them changes.
class Compositor {
public:
    Compositor(Desktop& desktop, display::DisplayBackend& backend);
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // The top-level window has something to paint; painted at the latest when the loop turns.
    void schedulePaint(Window& topLevel);
    // Paints and presents every pending invalid area now.
    void paintPending();
    void paintTopLevel(Window& window);

    // The window is translucent or keyed and the display cannot show it so: composed here.
    bool composedHere(const Window& window) const;
    // The window's alpha or key colour changed.
    void updateLayered(Window& window);
    // Something moved, appeared or went: windows composed here show anew what lies below.
    void recomposeAll();
    void forget(Window& window);

private:
    class PaintTarget;

    void paintTree(gfx::Painter& painter, Window& window, bool root);
    void compose(Window& window, const gfx::Region& area);
    void recomposeAbove(Window& window, const gfx::Region& changed);

    Desktop& desktop_;
    display::DisplayBackend& backend_;
    std::unique_ptr<PaintTarget> paintTarget_;
    std::vector<WindowHandle> pendingPaint_;
    bool paintPosted_ = false;
};

} // namespace lumetta::ui
