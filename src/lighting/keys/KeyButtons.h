#pragma once

#include "lighting/keys/KeyGeometry.h"
#include "lighting/preview/LivePreview.h"
#include "platform/gfx/Surface.h"
#include "platform/ui/Window.h"
#include "skin/widgets/CColorBtn.h"
#include "skin/widgets/SkinContext.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>

namespace lumetta {

inline constexpr const char* KEY_MASK_FILE = "KeyboardMask.bmp";

// The colour buttons laid over the keys of the LED page's keyboard picture, one per key index,
// rebuilt in the steps of a key-map load. Each key's swatch is cut from the layout's key mask and
// coloured with what the key shows; an unlit key shows no swatch and no hint.
class KeyButtons {
public:
    explicit KeyButtons(ui::Window& page) : page_(page) {}
    ~KeyButtons();
    KeyButtons(const KeyButtons&) = delete;
    KeyButtons& operator=(const KeyButtons&) = delete;

    void setKeyboardArea(gfx::Rect area) { geometry_.setKeyboardArea(area); }

    // The old buttons go and the new layout's key mask is read from `folder`. A missing mask
    // leaves the swatches empty; the keys still work as buttons.
    void begin(const std::filesystem::path& folder);
    // Key `keyIndex` gets its button at `pageRect`, its looks cut there from the page's pictures,
    // and its swatch cut at `maskRect` from the key mask.
    void place(int keyIndex, const gfx::Rect& maskRect, const gfx::Rect& pageRect,
               const SkinContext& looks);
    // All keys are placed: the gaps between them are computed, and a key whose rectangle takes
    // in part of a smaller key's (an L-shaped Enter) is cut to its own area.
    void end();

    int keyCount() const { return geometry_.keyCount(); }
    const KeyGeometry& geometry() const { return geometry_; }
    // The key whose button is `window`, or -1.
    int keyIndexOf(const ui::Window* window) const;
    CColorBtn* button(int keyIndex) const { return buttons_[keyIndex].get(); }

    // Shows the keys as given (their repaint is left to repaintPending) and shows or hides all
    // buttons.
    void show(const KeyShowTable& keys, bool visible);
    // One key, repainted at once.
    void showKey(int keyIndex, const KeyShow& key);
    const KeyShowTable& shown() const { return shown_; }
    bool visible() const { return visible_; }

    // The colour-cycle animation: every key `paints` selects takes the colour, lit.
    void paintCycle(Color color, const std::function<bool(int)>& paints);
    // Repaints at once every key whose repaint is still pending.
    void repaintPending();

private:
    void apply(int keyIndex, const KeyShow& key);

    ui::Window& page_;
    KeyGeometry geometry_;
    gfx::Surface mask_;
    std::array<std::unique_ptr<CColorBtn>, MAX_KEYS> buttons_{};
    KeyShowTable shown_{};
    std::array<bool, MAX_KEYS> repainted_{};
    bool visible_ = true;
};

} // namespace lumetta
