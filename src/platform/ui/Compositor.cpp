/*
 * Paints the invalidated parts of top-level windows and presents them. schedulePaint queues a
 * window's handle and posts one paint message to a hidden PaintTarget window; handling that
 * message clears paintPosted_ and runs paintPending, which paints the queued windows in up to four
 * rounds. paintTopLevel draws a window's tree either into the backend framebuffer or, when
 * composedHere holds, into the window's own content_ surface. compose then mixes that surface over
 * the framebuffers of the windows below it. Finally recomposeAbove refreshes the composed windows
 * stacked above the area that changed.
 */
#include "platform/ui/Compositor.h"

#include "platform/core/Window.h"
#include "platform/gfx/Painter.h"
#include "platform/ui/Desktop.h"

#include <algorithm>

namespace lumetta::ui {

namespace {

// The paint pass travels as one posted message, so that every invalidation made while the
// messages ahead of it are handled is painted together.
constexpr MessageId kPaintMessage = 0x000F;

} // namespace

// A core::Window that exists only to receive the posted paint message; its destructor destroys the
// native side.
class Compositor::PaintTarget final : public core::Window {
public:
    explicit PaintTarget(Compositor& compositor) : compositor_(compositor) {}
    ~PaintTarget() override { destroy(); }

protected:
    LResult handleMessage(MessageId id, WParam, LParam) override {
        if (id == kPaintMessage) {
            // Cleared before painting, so that any schedulePaint made during the pass posts a new
            // message, and that message picks up whatever the four rounds leave queued.
            compositor_.paintPosted_ = false;
            compositor_.paintPending();
        }
        return 0;
    }

private:
    Compositor& compositor_;
};

Compositor::Compositor(Desktop& desktop, display::DisplayBackend& backend)
    : desktop_(desktop), backend_(backend), paintTarget_(std::make_unique<PaintTarget>(*this)) {}

Compositor::~Compositor() = default;

void Compositor::schedulePaint(Window& topLevel) {
    WindowHandle h = topLevel.handle();
    // Duplicates are ignored, so a window invalidated many times is painted once per round.
    if (std::find(pendingPaint_.begin(), pendingPaint_.end(), h) == pendingPaint_.end()) {
        pendingPaint_.push_back(h);
    }
    if (!paintPosted_) {
        // The result of post is stored: if posting fails, the flag stays false and the next
        // schedulePaint tries again.
        paintPosted_ = paintTarget_->post(kPaintMessage);
    }
}

void Compositor::paintPending() {
    // Painting may invalidate again (a window that sizes itself while painting); a few rounds
    // settle it without letting a window that always invalidates hold the loop.
    for (int round = 0; round < 4 && !pendingPaint_.empty(); ++round) {
        std::vector<WindowHandle> pending;
        // Swapped out so that windows scheduled while this round paints land in a fresh list for
        // the next round instead of in the vector being iterated.
        pending.swap(pendingPaint_);
        for (WindowHandle h : pending) {
            // Handles whose window is gone by now resolve to null and are skipped.
            if (Window* w = desktop_.windowFromHandle(h)) {
                paintTopLevel(*w);
            }
        }
    }
}

void Compositor::forget(Window& window) {
    std::erase(pendingPaint_, window.handle());
}

bool Compositor::composedHere(const Window& window) const {
    display::DisplayCapabilities caps = backend_.capabilities();
    // Example: alpha 128 on a display with constantAlpha and no key colour gives false, so the
    // display mixes the window itself.
    return (window.alpha_ != 255 && !caps.constantAlpha) ||
           (window.colorKey_.has_value() && !caps.colorKey);
}

void Compositor::updateLayered(Window& window) {
    if (window.native_ == 0) {
        return;
    }
    if (composedHere(window)) {
        // The pixels are already mixed here, so the native window is shown opaque and unkeyed.
        backend_.setWindowAlpha(window.native_, 255, std::nullopt);
    } else {
        // The display applies alpha and key to the framebuffer itself, so the private content
        // surface is dropped.
        window.content_ = gfx::Surface();
        backend_.setWindowAlpha(window.native_, window.alpha_, window.colorKey_);
    }
    window.invalidate();
}

// Only composed windows show other windows' pixels, so only they are invalidated.
void Compositor::recomposeAll() {
    for (Window* w : desktop_.topLevelWindows()) {
        if (composedHere(*w)) {
            w->invalidate();
        }
    }
}

void Compositor::paintTopLevel(Window& window) {
    std::erase(pendingPaint_, window.handle());
    // Taken and reset before painting, so invalidations made while painting collect in a new
    // region and schedule another paint.
    gfx::Region dirty = std::move(window.dirty_);
    window.dirty_ = gfx::Region();
    if (dirty.empty() || !window.visible_ || window.native_ == 0) {
        return;
    }
    bool composed = composedHere(window);
    gfx::Surface* surface = &backend_.frameBuffer(window.native_);
    if (composed) {
        // A content surface of the wrong size is replaced by a blank one, so the whole client rect
        // must be repainted rather than just the dirty part.
        if (window.content_.size() != window.size()) {
            window.content_ = gfx::Surface(window.rect_.width(), window.rect_.height());
            dirty = gfx::Region(window.clientRect());
        }
        surface = &window.content_;
    }
    // When the target does not match the window's size, nothing is drawn and the dirty area taken
    // above is dropped.
    if (surface->size() != window.size()) {
        return;
    }
    {
        gfx::Painter painter(*surface);
        if (dirty.rectCount() == 1) {
            painter.clip(dirty.bounds()); // the common case, and cheaper for every child
        } else {
            painter.clip(dirty);
        }
        paintTree(painter, window, true);
    }
    if (composed) {
        compose(window, dirty);
    }
    backend_.present(window.native_, dirty);
    recomposeAbove(window, dirty);
}

void Compositor::paintTree(gfx::Painter& painter, Window& window, bool root) {
    if (!window.visible_) {
        return;
    }
    // The saved state is restored on return, so each sibling starts from its parent's translation
    // and clip.
    gfx::PainterSave saved(painter);
    if (!root) {
        // A child's rect is in its parent's coordinates; the root already paints in its own
        // coordinates.
        painter.translate(window.rect_.left, window.rect_.top);
        painter.clip(window.clientRect());
        if (window.region_) {
            painter.clip(*window.region_);
        }
    }
    // An empty clip prunes the whole subtree.
    if (painter.clipBounds().empty()) {
        return;
    }
    window.paint(painter);
    // Children paint in index order, so later children cover earlier ones.
    for (std::size_t i = 0; i < window.children_.size(); ++i) {
        paintTree(painter, *window.children_[i], false);
    }
}

// What a translucent or keyed window shows when the display cannot mix it: the windows below
// it, then its own pixels without the key colour, at its alpha.
void Compositor::compose(Window& window, const gfx::Region& area) {
    // Example of the copy below: window (100,100)-(300,250) over one at (50,80)-(200,180) overlaps
    // at (100,100)-(200,180), copied from source (50,20)-(150,100) to destination (0,0).
    gfx::Surface& target = backend_.frameBuffer(window.native_);
    if (target.size() != window.size() || window.content_.size() != window.size()) {
        return;
    }
    gfx::Rect bounds = area.bounds().intersected(window.clientRect());
    if (bounds.empty()) {
        return;
    }
    gfx::Painter painter(target);
    painter.clip(area);
    // Cleared first, then the lower windows are copied in stack order from the bottom up to this
    // window.
    painter.fill(bounds, 0);
    for (Window* below : desktop_.topLevelWindows()) {
        if (below == &window) {
            break;
        }
        if (!below->visible_ || below->minimized_ || below->native_ == 0) {
            continue;
        }
        gfx::Rect overlap = below->rect_.intersected(window.rect_);
        if (overlap.empty()) {
            continue;
        }
        const gfx::Surface& pixels = backend_.frameBuffer(below->native_);
        painter.copy(pixels, overlap.translated(-below->rect_.left, -below->rect_.top),
                     {overlap.left - window.rect_.left, overlap.top - window.rect_.top});
    }
    // Only the changed bounds are cut from the content; pixels matching the key colour are set to
    // 0 before the blend at the window's alpha.
    gfx::Surface piece = window.content_.crop(bounds);
    if (window.colorKey_) {
        for (int y = 0; y < piece.height(); ++y) {
            for (gfx::Pixel& p : piece.row(y)) {
                if (gfx::sysColorFromPixel(p) == *window.colorKey_) {
                    p = 0;
                }
            }
        }
    }
    painter.blend(piece, piece.bounds(), bounds.topLeft(), window.alpha_);
}

// Only composed windows after `window` in the stack order are refreshed. Example: window at
// (100,100), w at (150,120): the region shifts by (-50,-20), so a changed point (60,30) becomes
// (10,10) in w.
void Compositor::recomposeAbove(Window& window, const gfx::Region& changed) {
    bool above = false;
    for (Window* w : desktop_.topLevelWindows()) {
        if (w == &window) {
            above = true;
            continue;
        }
        // A window with empty content has never been composed, so there is nothing to refresh.
        if (!above || !composedHere(*w) || !w->visible_ || w->content_.empty()) {
            continue;
        }
        gfx::Region area = changed;
        area.translate(window.rect_.left - w->rect_.left, window.rect_.top - w->rect_.top);
        area.intersect(w->clientRect());
        if (area.empty()) {
            continue;
        }
        compose(*w, area);
        backend_.present(w->native_, area);
    }
}

} // namespace lumetta::ui
