/*
 * Keeps one colour button per key index over the LED page and builds them in three steps of a
 * load: begin drops the old buttons and reads the mask, place creates each key's button and
 * records its rectangles in the geometry, and end cuts overlapping keys and invalidates the
 * keyboard area. Afterwards show, showKey and paintCycle change what the buttons display through
 * apply, which also records each value in shown_. repainted_ marks the keys already invalidated
 * since the last show, so repaintPending repaints only the rest.
 */
#include "lighting/keys/KeyButtons.h"

#include "lighting/preview/KeyHint.h"
#include "skin/widgets/SkinPictures.h"

namespace lumetta {

namespace {

// The button takes a narrow string, so each UTF-16 unit of the hint is converted to one char.
std::string hintText(Color color) {
    const std::u16string hint = keyHint(color);
    return {hint.begin(), hint.end()};
}

} // namespace

// Destroys the buttons explicitly, in key index order, before any member is destroyed.
KeyButtons::~KeyButtons() {
    for (auto& button : buttons_) {
        button.reset();
    }
}

void KeyButtons::begin(const std::filesystem::path& folder) {
    for (auto& button : buttons_) {
        button.reset();
    }
    geometry_.begin();
    // Emptied first so the old layout's mask is not reused; an empty mask makes place give the
    // keys no swatch.
    mask_ = gfx::Surface();
    LoadPictureFile(folder / KEY_MASK_FILE, mask_);
    // What was shown and repainted belonged to the old layout.
    shown_ = {};
    repainted_ = {};
}

void KeyButtons::place(int keyIndex, const gfx::Rect& maskRect, const gfx::Rect& pageRect,
                       const SkinContext& looks) {
    // Indexes outside 0 to MAX_KEYS-1 get neither a button nor a geometry entry.
    if (keyIndex < 0 || keyIndex >= MAX_KEYS) {
        return;
    }
    auto button = std::make_unique<CColorBtn>();
    button->Create(page_, pageRect, 0);
    button->CutLooks(looks.normal, looks.over, looks.down, looks.disabled, pageRect);
    // Repaints are left to the callers: showKey invalidates at once, and show leaves them to
    // repaintPending.
    button->SetRepaintOnChange(false);
    if (!mask_.empty()) {
        button->SetSwatch(mask_, maskRect, 0, 0);
    }
    // Every key starts without a swatch until apply shows it lit.
    button->SetShowSwatch(false);
    // A button placed while the buttons are hidden starts hidden too, so it matches visible_.
    if (!visible_) {
        button->hide();
    }
    // Replacing the slot destroys any button placed earlier at the same index.
    buttons_[keyIndex] = std::move(button);
    geometry_.place(keyIndex, pageRect, maskRect);
}

void KeyButtons::end() {
    geometry_.end();
    // A key that gives up part of its rectangle to a smaller one neither draws nor takes clicks
    // there.
    for (int key = 0; key < geometry_.keyCount(); ++key) {
        const std::optional<gfx::Region>& area = geometry_.cutArea(key);
        if (area && buttons_[key]) {
            // The cut area is in page coordinates and the button's region is relative to the
            // button, so it is moved by the key's top-left: a cut area starting at (100,40) for a
            // key at (100,40) starts at (0,0).
            const gfx::Point at = geometry_.pageRect(key).topLeft();
            buttons_[key]->setRegion(gfx::Region(*area).translate(-at.x, -at.y));
        }
    }
    // The whole keyboard area is repainted so the new buttons and gaps appear together.
    page_.invalidate(geometry_.keyboardArea());
}

int KeyButtons::keyIndexOf(const ui::Window* window) const {
    // Without this check a null window would match the first index that has no button.
    if (!window) {
        return -1;
    }
    for (int key = 0; key < geometry_.keyCount(); ++key) {
        if (buttons_[key].get() == window) {
            return key;
        }
    }
    return -1;
}

void KeyButtons::apply(int keyIndex, const KeyShow& key) {
    // Recorded even when the key has no button, so shown() covers every index given.
    shown_[keyIndex] = key;
    CColorBtn* button = buttons_[keyIndex].get();
    if (!button) {
        return;
    }
    button->SetSwatchColor(colorRed(key.color), colorGreen(key.color), colorBlue(key.color));
    // An unlit key keeps its colour but hides the swatch and gets an empty tooltip.
    button->SetShowSwatch(key.lit);
    button->SetTooltipText(key.lit ? hintText(key.color) : std::string());
}

void KeyButtons::show(const KeyShowTable& keys, bool visible) {
    for (int key = 0; key < geometry_.keyCount(); ++key) {
        // Animated keys keep what they show; show does not overwrite them.
        if (!keys[key].animated) {
            apply(key, keys[key]);
        }
        // Every key, animated or not, is marked pending, so the next repaintPending repaints them
        // all.
        repainted_[key] = false;
    }
    // Buttons are shown or hidden only when visibility changes.
    if (visible != visible_) {
        visible_ = visible;
        for (int key = 0; key < geometry_.keyCount(); ++key) {
            if (buttons_[key]) {
                buttons_[key]->show(visible);
            }
        }
    }
}

void KeyButtons::showKey(int keyIndex, const KeyShow& key) {
    apply(keyIndex, key);
    if (CColorBtn* button = buttons_[keyIndex].get()) {
        button->invalidate();
        // Marked so that repaintPending does not repaint this key a second time.
        repainted_[keyIndex] = true;
    }
}

void KeyButtons::paintCycle(Color color, const std::function<bool(int)>& paints) {
    for (int key = 0; key < geometry_.keyCount(); ++key) {
        if (paints(key)) {
            // Going through showKey repaints each selected key at once instead of leaving it
            // pending.
            showKey(key, {color, true, true});
        }
    }
}

void KeyButtons::repaintPending() {
    for (int key = 0; key < geometry_.keyCount(); ++key) {
        // Keys already repainted since the last show, and indexes without a button, are skipped.
        if (repainted_[key] || !buttons_[key]) {
            continue;
        }
        repainted_[key] = true;
        buttons_[key]->invalidate();
        // update after invalidate paints the key now rather than at the next paint pass.
        buttons_[key]->update();
    }
}

} // namespace lumetta
