#pragma once

#include "device/channel/CommandCatalogue.h"
#include "lighting/model/CustomParams.h"
#include "lighting/model/KeyMap.h"
#include "lighting/model/ProfileRecord.h"
#include "lighting/preview/ColorCycleGenerator.h"

#include <array>

namespace lumetta {

// Timers of the LED page.
inline constexpr unsigned COLOR_CYCLE_TIMER = 65537;
inline constexpr unsigned KEY_REPAINT_TIMER = 65538;
inline constexpr int COLOR_CYCLE_INTERVAL_MS = 50;
inline constexpr int KEY_REPAINT_DELAY_MS = 30;

inline constexpr Color INITIAL_PAINT_COLOR = 0x00FF0000;

// What the LED page and its pages contribute to a preview besides the record.
struct PreviewView {
    CustomMemory memory = CustomMemory::MEMORY1; // the chosen customization memory
    Color paintColor = INITIAL_PAINT_COLOR;
    EffectCode currentLayer = EffectCode::NONE; // the multi-layer page's current layer
    bool editsBackground = false;               // the shown page's choice
};

// What one key shows. An animated key is left to the colour-cycle animation: it keeps whatever
// the animation painted last.
struct KeyShow {
    Color color = 0;
    bool lit = false;
    bool animated = false;
    bool operator==(const KeyShow&) const = default;
};

using KeyShowTable = std::array<KeyShow, MAX_KEYS>;

struct PreviewOutcome {
    bool noColor = false; // the effect takes no colour
    int randomColor = 0;  // the random flag of the edited effect
    bool editsBackground = false;
    Color editedColor = 0; // the colour the colour controls show
    bool keysVisible = false;
    bool colorControlsEnabled = false;
    bool colorCycle = false; // the colour-cycle animation runs (the generator was reset)
    KeyShowTable keys{};     // the first keyCount entries are meaningful
    int result = 0;          // OR of the device commands' results
};

// Sends the shown effect of `profile` to the keyboard (nothing without one) and works out what
// the key picture and the colour controls show. The caller stops both timers before, starts the
// animation when asked, and the one-shot key repaint always.
PreviewOutcome refreshPreview(CommandCatalogue& channel, const ProfileRecord& profile,
                              const PreviewView& view, ColorCycleGenerator& generator,
                              const KeyMap& map = keyMap());

// The device side of choosing an effect: mode 1, the chosen memory's colours for CUSTOMIZE, the
// selection of the shown effect. Nothing without a keyboard.
int previewSelect(CommandCatalogue& channel, const ProfileRecord& profile, CustomMemory memory,
                  const KeyMap& map = keyMap());

// The device side of showing a profile the keyboard already holds: mode 1 and the selection of
// the shown effect, none of the profile's lighting. Nothing without a keyboard.
int selectHeldEffect(CommandCatalogue& channel, const ProfileRecord& profile);

// One 50 ms tick of the colour-cycle animation: advances the generator by the shown colour
// cycle's speed (the base layer's when COLOR_CYCLE is shown, else the multi-layer's) and returns
// the colour to paint.
Color colorCycleTick(ColorCycleGenerator& generator, const ProfileRecord& profile);

// Whether a tick paints key `keyIndex`: every key under COLOR_CYCLE, under MULTILAYER the keys of
// the current layer.
bool colorCycleKey(const ProfileRecord& profile, EffectCode currentLayer, int keyIndex);

} // namespace lumetta
