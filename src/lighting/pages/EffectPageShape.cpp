/*
 * Describes the nine effect pages and connects each to its fields in a LayerRecord. SHAPES holds
 * each page's effect code, layout sections, captions and flags for the controls it has. pageFields
 * finds the record's fields for a page and leaves the others null. pageView, pageCommand and
 * pageSlider combine a shape with those fields to read a page's state, apply a button press or
 * apply a slider move.
 */
#include "lighting/pages/EffectPageShape.h"

#include <algorithm>
#include <array>

namespace lumetta {

namespace {

using namespace std::string_view_literals;

constexpr std::u16string_view COLOR_ONLY[] = {u"STR_COLOR"sv};
constexpr std::u16string_view COLOR_SPEED[] = {u"STR_COLOR"sv, u"STR_SPEED"sv};
constexpr std::u16string_view COLOR_SPEED_DIRECTION[] = {u"STR_COLOR"sv, u"STR_SPEED"sv,
                                                         u"STR_DIRECTION"sv};
constexpr std::u16string_view SNAKE_CAPTIONS[] = {u"STR_COLOR"sv, u"STR_BACKGROUND_COLOR"sv,
                                                  u"STR_SPEED"sv, u"STR_DIRECTION"sv};
constexpr std::u16string_view RAINDROP_CAPTIONS[] = {u"STR_COLOR"sv, u"STR_BACKGROUND_COLOR"sv,
                                                     u"STR_SPEED"sv, u"STR_PERCENT"sv};
constexpr std::u16string_view RIPPLE_CAPTIONS[] = {u"STR_COLOR"sv, u"STR_BACKGROUND_COLOR"sv,
                                                   u"STR_SPEED"sv};
constexpr std::u16string_view CYCLE_CAPTIONS[] = {u"STR_SPEED"sv, u"STR_PERCENT"sv};

// effectPageShape indexes this array by the EffectPage value, so entries must stay in the
// enumeration's order.
const std::array<EffectPageShape, EFFECT_PAGE_COUNT> SHAPES = {{
    {EffectPage::STATIC, EffectCode::STATIC, u"StaticDlg", u"Multi_StaticDlg", COLOR_ONLY, false,
     true, true, false, false, false, 0, false},
    {EffectPage::BREATHING, EffectCode::BREATH, u"BreathingDlg", u"Multi_BreathingDlg", COLOR_SPEED,
     true, false, true, false, true, false, 0, false},
    {EffectPage::WAVE, EffectCode::COLOR_WAVE, u"WaveDlg", u"Multi_WaveDlg", COLOR_SPEED_DIRECTION,
     true, false, true, false, true, false, 4, true},
    {EffectPage::SNAKE, EffectCode::GAME_SNAKE, u"SnakeDlg", u"Multi_SnakeDlg", SNAKE_CAPTIONS,
     true, false, false, true, true, false, 2, true},
    {EffectPage::RAINDROP, EffectCode::RAIN_DROP, u"RaindropDlg", u"Multi_RaindropDlg",
     RAINDROP_CAPTIONS, true, false, false, true, true, true, 0, false},
    // No direction caption: the reactive effect has no direction to set.
    {EffectPage::REACTIVE, EffectCode::SINGLE_KEY, u"ReactiveDlg", u"Multi_ReactiveDlg",
     RIPPLE_CAPTIONS, true, false, false, true, true, false, 0, false},
    {EffectPage::RIPPLE, EffectCode::RIPPLE, u"RippleDlg", u"Multi_RippleDlg", RIPPLE_CAPTIONS,
     true, false, false, true, true, false, 2, false},
    {EffectPage::AURORA, EffectCode::AURORA_MODE, u"AuroraDlg", u"Multi_AuroraDlg", SNAKE_CAPTIONS,
     true, false, false, true, true, false, 2, false},
    {EffectPage::COLOR_CYCLING, EffectCode::COLOR_CYCLE, u"ColorCyclingDlg",
     u"Multi_ColorCyclingDlg", CYCLE_CAPTIONS, false, false, false, false, true, true, 0, false},
}};

// For the effect blocks that have random colour, speed, foreground and background; callers add
// direction or percent when the block has them.
template <typename Block> PageFields coloured(Block& block) {
    PageFields fields;
    fields.randomColor = &block.randomColor;
    fields.speed = &block.speed;
    fields.color = &block.color;
    fields.backColor = &block.backColor;
    return fields;
}

} // namespace

const EffectPageShape& effectPageShape(EffectPage page) {
    return SHAPES[static_cast<std::size_t>(page)];
}

// Linear search returning the first shape for the effect, or null when no page edits it.
const EffectPageShape* effectPageShapeFor(EffectCode effect) {
    for (const EffectPageShape& shape : SHAPES) {
        if (shape.effect == effect) {
            return &shape;
        }
    }
    return nullptr;
}

// Any field the page's effect lacks stays null, e.g. STATIC sets only color.
PageFields pageFields(LayerRecord& layer, EffectPage page) {
    PageFields fields;
    switch (page) {
    case EffectPage::STATIC:
        fields.color = &layer.staticParams.color;
        break;
    case EffectPage::BREATHING:
        fields.randomColor = &layer.breathParams.randomColor;
        fields.speed = &layer.breathParams.speed;
        fields.color = &layer.breathParams.color;
        break;
    case EffectPage::WAVE:
        fields.randomColor = &layer.waveParams.randomColor;
        fields.direction = &layer.waveParams.direction;
        fields.speed = &layer.waveParams.speed;
        fields.color = &layer.waveParams.color;
        break;
    case EffectPage::SNAKE:
        fields = coloured(layer.snakeParams);
        fields.direction = &layer.snakeParams.direction;
        break;
    case EffectPage::RAINDROP:
        fields = coloured(layer.raindropParams);
        fields.percent = &layer.raindropParams.percent;
        break;
    case EffectPage::REACTIVE:
        fields = coloured(layer.singleKeyParams);
        break;
    case EffectPage::RIPPLE:
        fields = coloured(layer.rippleParams);
        break;
    case EffectPage::AURORA:
        fields = coloured(layer.auroraParams);
        break;
    case EffectPage::COLOR_CYCLING:
        fields.speed = &layer.colorCycleParams.speed;
        fields.percent = &layer.colorCycleParams.percent;
        break;
    }
    return fields;
}

PageView pageView(LayerRecord& layer, EffectPage page, bool editsBackground) {
    const EffectPageShape& shape = effectPageShape(page);
    const PageFields fields = pageFields(layer, page);
    PageView view;
    // The pair button state is copied only for stored values 0 or 1; other values leave the view's
    // default. customOnly then forces it to 0 whatever was stored.
    if (shape.colorPair && fields.randomColor && *fields.randomColor <= 1) {
        view.pairPressed = *fields.randomColor;
    }
    if (shape.customOnly) {
        view.pairPressed = 0;
    }
    if (shape.directionField && fields.direction) {
        view.directionPressed = *fields.direction;
    }
    // Missing fields read as 0.
    view.speed = fields.speed ? *fields.speed : 0;
    view.percent = fields.percent ? *fields.percent : 0;
    view.color = fields.color ? *fields.color : 0;
    view.backColor = fields.backColor ? *fields.backColor : 0;
    // Swatch pages show exactly one of foreground or background as pressed, following
    // editsBackground.
    if (shape.swatches) {
        view.forePressed = !editsBackground;
        view.backPressed = editsBackground;
    }
    return view;
}

bool pageCommand(LayerRecord& layer, EffectPage page, PageCommand command, int index,
                 bool& editsBackground) {
    const EffectPageShape& shape = effectPageShape(page);
    const PageFields fields = pageFields(layer, page);
    switch (command) {
    case PageCommand::COLOR_PAIR:
        // Only index 0 or 1 is stored; anything else, or a page without a colour pair, returns
        // false and leaves the record.
        if (!shape.colorPair || !fields.randomColor || index < 0 || index > 1) {
            return false;
        }
        *fields.randomColor = static_cast<std::uint8_t>(index);
        return true;
    case PageCommand::DIRECTION:
        // The index must address one of the shape's direction buttons, e.g. 0–3 for four buttons.
        if (!shape.directionField || !fields.direction || index < 0 ||
            index >= shape.directionButtons) {
            return false;
        }
        *fields.direction = static_cast<std::uint8_t>(index);
        return true;
    case PageCommand::FORE_SWATCH:
    case PageCommand::BACK_SWATCH:
        if (!shape.swatches) {
            return false;
        }
        // The swatch commands change only the caller's editsBackground flag, never the record.
        editsBackground = command == PageCommand::BACK_SWATCH;
        return true;
    }
    return false;
}

bool pageSlider(LayerRecord& layer, EffectPage page, int sliderId, int position) {
    const EffectPageShape& shape = effectPageShape(page);
    const PageFields fields = pageFields(layer, page);
    // The position is clamped before storing, e.g. 99 becomes SPEED_LEVELS - 1. A slider the page
    // lacks returns false.
    if (sliderId == SLIDER_SPEED_ID && shape.speedSlider && fields.speed) {
        *fields.speed = static_cast<std::uint8_t>(std::clamp(position, 0, SPEED_LEVELS - 1));
        return true;
    }
    if (sliderId == SLIDER_PERCENT_ID && shape.percentSlider && fields.percent) {
        *fields.percent = static_cast<std::uint8_t>(std::clamp(position, 0, PERCENT_LEVELS - 1));
        return true;
    }
    return false;
}

} // namespace lumetta
