/*
 * Previews and commits rubber-band selections on the key picture. showSelection rewrites the key
 * table while the band moves: covered keys show what the band would leave, and uncovered keys show
 * what the record holds. In clear mode on MULTILAYER it also fills `pending` with the layer each
 * key will keep. applySelection must run after it on release, since it reads that table and
 * `pending`. Under CUSTOMIZE it copies the table into the chosen memory and uploads it. Under
 * MULTILAYER it reassigns key layers and writes shown colours back into the current layer's
 * parameters.
 */
#include "lighting/pages/SelectionPaint.h"

#include "device/channel/KeyColors.h"
#include "lighting/preview/EffectColors.h"
#include "lighting/preview/WaveGradient.h"

namespace lumetta {

namespace {

// The colour a key of layer L shows while a band moves.
Color layerColor(const LayerRecord& multi, const PaintContext& context, int key, Color showing,
                 const KeyMap& map) {
    // Only the five effects that mayEditBackground accepts ever answer with a back colour; the
    // others ignore editsBackground. `key` and `map` matter only for the wave gradient.
    // COLOR_CYCLE hands back `showing`, so a key keeps whatever colour the animation last painted.
    // Codes not listed come back as 0.
    const bool background = context.editsBackground && mayEditBackground(context.layer);
    switch (context.layer) {
    case EffectCode::STATIC:
        return multi.staticParams.color;
    case EffectCode::COLOR_WAVE:
        return waveGradient(multi.waveParams.color, key, map);
    case EffectCode::CROSS_LINE:
        return multi.crossLineParams.useFirstColor == 1 ? multi.crossLineParams.color
                                                        : multi.crossLineParams.backColor;
    case EffectCode::SINGLE_KEY:
        return background ? multi.singleKeyParams.backColor : multi.singleKeyParams.color;
    case EffectCode::STAR_EFFECT:
        return multi.starParams.color;
    case EffectCode::RAIN_DROP:
        return background ? multi.raindropParams.backColor : multi.raindropParams.color;
    case EffectCode::RIPPLE:
        return background ? multi.rippleParams.backColor : multi.rippleParams.color;
    case EffectCode::GAME_SNAKE:
        return background ? multi.snakeParams.backColor : multi.snakeParams.color;
    case EffectCode::AURORA_MODE:
        return background ? multi.auroraParams.backColor : multi.auroraParams.color;
    case EffectCode::BREATH:
        return multi.breathParams.color;
    case EffectCode::COLOR_CYCLE:
        return showing;
    default:
        return 0;
    }
}

// Stores a key's shown colour as the colour of layer L, for the layers that take one this way.
void storeLayerColor(LayerRecord& multi, const PaintContext& context, int key, Color color) {
    // The parameter blocks hold one colour per layer, not per key, so when several keys run this
    // the last key in index order sets the field. CUSTOMIZE alone stores per key. STATIC,
    // COLOR_WAVE, RIPPLE, GAME_SNAKE, AURORA_MODE and COLOR_CYCLE fall to default and are never
    // written.
    const bool background = context.editsBackground && mayEditBackground(context.layer);
    switch (context.layer) {
    case EffectCode::CROSS_LINE:
        (multi.crossLineParams.useFirstColor == 1 ? multi.crossLineParams.color
                                                  : multi.crossLineParams.backColor) = color;
        break;
    case EffectCode::SINGLE_KEY:
        (background ? multi.singleKeyParams.backColor : multi.singleKeyParams.color) = color;
        break;
    case EffectCode::STAR_EFFECT:
        multi.starParams.color = color;
        break;
    case EffectCode::RAIN_DROP:
        (background ? multi.raindropParams.backColor : multi.raindropParams.color) = color;
        break;
    case EffectCode::BREATH:
        multi.breathParams.color = color;
        break;
    case EffectCode::CUSTOMIZE:
        multi.custom1.keyColor[key] = color;
        break;
    default:
        break;
    }
}

} // namespace

bool selectionAllowed(EffectCode shown, EffectCode layer) {
    return shown == EffectCode::CUSTOMIZE ||
           (shown == EffectCode::MULTILAYER && layer != EffectCode::NONE);
}

void showSelection(const ProfileRecord& profile, const PaintContext& context, SelectionMode mode,
                   const KeyFlags& covered, KeyShowTable& keys, PendingLayers& pending,
                   const KeyMap& map) {
    const bool customize = context.shown == EffectCode::CUSTOMIZE;
    const bool multi = context.shown == EffectCode::MULTILAYER;
    const bool paint = mode == SelectionMode::PAINT;
    const LayerRecord& multiLayer = profile.multiLayer;
    // Any memory other than MEMORY1 reads custom2.
    const CustomParams& memory = context.memory == CustomMemory::MEMORY1
                                     ? profile.baseLayer.custom1
                                     : profile.baseLayer.custom2;
    for (int key = 0; key < map.keyCount; ++key) {
        KeyShow& show = keys[key];
        const EffectCode keyLayer = keyEffectCode(multiLayer, key);
        if (covered[key]) {
            // Painting puts the paint colour on covered keys; clearing puts 0 on them.
            if (customize || (multi && context.layer == EffectCode::CUSTOMIZE)) {
                show.color = paint ? context.paintColor : 0;
            } else if (multi) {
                show.color = layerColor(multiLayer, context, key, show.color, map);
            }
            // Clearing on MULTILAYER leaves covered keys unlit with pending layer 0. Every other
            // case leaves them lit, including a CUSTOMIZE clear, which shows them lit in black.
            if (multi && !paint) {
                show.lit = false;
                pending[key] = 0;
            } else {
                show.lit = true;
            }
            continue;
        }
        if (customize) {
            show.color = memory.keyColor[key];
            show.lit = memory.keyLit[key] == 1;
        } else if (multi && context.layer == EffectCode::CUSTOMIZE) {
            show.color = multiLayer.custom1.keyColor[key];
            show.lit = multiLayer.custom1.keyLit[key] == 1 && keyLayer == EffectCode::CUSTOMIZE;
        } else if (multi) {
            show.color = layerColor(multiLayer, context, key, show.color, map);
            show.lit = keyLayer == context.layer;
        }
        if (multi && !paint) {
            pending[key] = multiLayer.keyEffect[key];
        }
    }
}

// Under MULTILAYER nothing is sent to the keyboard, so the result there is always 0.
int applySelection(CommandCatalogue& channel, ProfileRecord& profile, const PaintContext& context,
                   SelectionMode mode, const KeyFlags& covered, const KeyShowTable& keys,
                   const PendingLayers& pending, const KeyMap& map) {
    if (context.shown == EffectCode::CUSTOMIZE) {
        CustomParams& memory = chosenMemory(profile.baseLayer, context.memory);
        for (int key = 0; key < map.keyCount; ++key) {
            memory.keyColor[key] = keys[key].color;
            memory.keyLit[key] = keys[key].lit ? 1 : 0;
        }
        // The memory is marked CUSTOM before the upload. Memory 0 is selected first; the upload's
        // result is ORed with that selection's result.
        memory.presetKind = PresetKind::CUSTOM;
        int result = channel.SelectCustomMemory(0);
        result |= uploadKeyColors(channel, memory, map);
        return result;
    }
    // With any other shown effect, or no current layer, the record stays untouched.
    if (context.shown != EffectCode::MULTILAYER || context.layer == EffectCode::NONE) {
        return 0;
    }
    LayerRecord& multi = profile.multiLayer;
    for (int key = 0; key < map.keyCount; ++key) {
        // In paint mode every lit key is assigned to the layer. Uncovered keys are lit only when
        // they already belong to it, so in practice only covered keys change layer.
        if (mode == SelectionMode::PAINT && keys[key].lit) {
            setKeyEffectCode(multi, key, context.layer);
            if (context.layer == EffectCode::CUSTOMIZE) {
                multi.custom1.keyLit[key] = 1;
            }
        } else if (mode == SelectionMode::CLEAR && covered[key]) {
            multi.keyEffect[key] = pending[key];
        }
        // Runs for every key on the layer after reassignment, not only covered ones.
        if (keyEffectCode(multi, key) == context.layer) {
            storeLayerColor(multi, context, key, keys[key].color);
        }
    }
    return 0;
}

} // namespace lumetta
