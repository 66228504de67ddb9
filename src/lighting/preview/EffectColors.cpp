/*
 * Reads the colours an effect shows from the matching parameter block of a layer, as fore, back
 * and random flag. Also names the effects whose background colour can be edited.
 */
#include "lighting/preview/EffectColors.h"

namespace lumetta {

namespace {

// For blocks that carry all three fields.
template <typename Block> EffectColors withRandom(const Block& block) {
    return {block.color, block.backColor, block.randomColor};
}

} // namespace

EffectColors effectColors(const LayerRecord& layer, EffectCode code, Color paintColor,
                          ColorSource source) {
    switch (code) {
    case EffectCode::STATIC:
        return {layer.staticParams.color, 0, 0};
    case EffectCode::COLOR_WAVE:
        return {layer.waveParams.color, 0, layer.waveParams.randomColor};
    case EffectCode::CROSS_LINE: {
        const CrossLineParams& block = layer.crossLineParams;
        // A multi-layer cross line reports both colours; the base layer reports only the one
        // useFirstColor picks.
        if (source == ColorSource::MULTI_LAYER) {
            return {block.color, block.backColor, 0};
        }
        return {block.useFirstColor == 1 ? block.color : block.backColor, 0, 0};
    }
    case EffectCode::STAR_EFFECT:
        return {layer.starParams.color, layer.starParams.backColor, 0};
    case EffectCode::SINGLE_KEY:
        return withRandom(layer.singleKeyParams);
    case EffectCode::RAIN_DROP:
        return withRandom(layer.raindropParams);
    case EffectCode::RIPPLE:
        return withRandom(layer.rippleParams);
    case EffectCode::GAME_SNAKE:
        return withRandom(layer.snakeParams);
    case EffectCode::AURORA_MODE:
        return withRandom(layer.auroraParams);
    case EffectCode::BREATH:
        // The breath random flag is only reported for the base layer; as a multi-layer it is 0.
        return {layer.breathParams.color, 0,
                source == ColorSource::BASE_LAYER ? layer.breathParams.randomColor : 0};
    case EffectCode::CUSTOMIZE:
        // CUSTOMIZE has no stored colour, so the current paint colour stands in as fore.
        return {paintColor, 0, 0};
    default:
        // COLOR_CYCLE, MULTILAYER and any other code give all zeros.
        return {};
    }
}

// Exactly the five effects read through withRandom.
bool mayEditBackground(EffectCode code) {
    switch (code) {
    case EffectCode::SINGLE_KEY:
    case EffectCode::RAIN_DROP:
    case EffectCode::RIPPLE:
    case EffectCode::GAME_SNAKE:
    case EffectCode::AURORA_MODE:
        return true;
    default:
        return false;
    }
}

} // namespace lumetta
