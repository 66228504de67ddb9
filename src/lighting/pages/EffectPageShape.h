#pragma once

#include "lighting/model/Color.h"
#include "lighting/model/EffectCode.h"
#include "lighting/model/LayerRecord.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace lumetta {

// The nine effect pages: which block each edits and which controls it has.
enum class EffectPage {
    STATIC,
    BREATHING,
    WAVE,
    SNAKE,
    RAINDROP,
    REACTIVE,
    RIPPLE,
    AURORA,
    COLOR_CYCLING,
};

inline constexpr int EFFECT_PAGE_COUNT = 9;
inline constexpr int SLIDER_SPEED_ID = 1004;
inline constexpr int SLIDER_PERCENT_ID = 1005;
inline constexpr int SPEED_LEVELS = 7;   // 0..6
inline constexpr int PERCENT_LEVELS = 5; // 0..4

struct EffectPageShape {
    EffectPage page;
    EffectCode effect;
    std::u16string_view section;      // on the LED page
    std::u16string_view multiSection; // as a sub-page of the multi-layer page
    std::span<const std::u16string_view> captions;
    bool colorPair;  // BUTTON_CUSTOM_COLOR / BUTTON_COLOR_RANDOM set randomColor
    bool customOnly; // BUTTON_CUSTOM_COLOR alone, shown pressed, no action
    bool well;       // a colour well at BUTTON_COLOR shows the colour
    bool swatches;   // foreground and background swatches
    bool speedSlider;
    bool percentSlider;
    int directionButtons; // BUTTON_DIRECTION_1.. created
    bool directionField;  // whether they write a direction
};

const EffectPageShape& effectPageShape(EffectPage page);
// The page of an effect, or null for effects without one.
const EffectPageShape* effectPageShapeFor(EffectCode effect);

// The fields a page edits in its block; null where the block has none.
struct PageFields {
    std::uint8_t* randomColor = nullptr;
    std::uint8_t* direction = nullptr;
    std::uint8_t* speed = nullptr;
    std::uint8_t* percent = nullptr;
    Color* color = nullptr;
    Color* backColor = nullptr;
};

PageFields pageFields(LayerRecord& layer, EffectPage page);

// What a page's controls show, from its block.
struct PageView {
    int pairPressed = -1;      // the pressed button of the colour pair; -1 neither
    int directionPressed = -1; // the pressed direction button; -1 none
    int speed = 0;
    int percent = 0;
    Color color = 0;
    Color backColor = 0;
    bool forePressed = false; // the foreground swatch
    bool backPressed = false; // the background swatch
    bool operator==(const PageView&) const = default;
};

PageView pageView(LayerRecord& layer, EffectPage page, bool editsBackground);

// A page's command: a button of the colour pair (index 0 custom, 1 random), a direction button,
// the foreground or the background swatch. Returns whether the page changed something and tells
// its parent (WM_EFFECT_CHANGED).
enum class PageCommand { COLOR_PAIR, DIRECTION, FORE_SWATCH, BACK_SWATCH };
bool pageCommand(LayerRecord& layer, EffectPage page, PageCommand command, int index,
                 bool& editsBackground);

// A slider of the page moved; returns whether it was one of the page's sliders.
bool pageSlider(LayerRecord& layer, EffectPage page, int sliderId, int position);

} // namespace lumetta
