/*
 * Applies mouse clicks on keyboard keys to a profile record, depending on which effect the LED
 * page shows. Left and right clicks write either the base layer's chosen custom memory under
 * CUSTOMIZE or the multi-layer's key assignment under MULTILAYER; a middle click only reads. `key`
 * indexes the per-key arrays without a bounds check, so callers pass a valid key.
 */
#include "lighting/pages/KeyActions.h"

#include "lighting/model/CustomPreset.h"

namespace lumetta {

// MEMORY1 selects custom1; every other value selects custom2.
CustomParams& chosenMemory(LayerRecord& layer, CustomMemory memory) {
    return memory == CustomMemory::MEMORY1 ? layer.custom1 : layer.custom2;
}

bool leftClickKey(ProfileRecord& profile, const PaintContext& context, int key) {
    if (context.shown == EffectCode::SYSTEM_STATUS) {
        return false;
    }
    if (context.shown == EffectCode::CUSTOMIZE) {
        CustomParams& memory = chosenMemory(profile.baseLayer, context.memory);
        memory.presetKind = PresetKind::CUSTOM;
        memory.keyColor[key] = context.paintColor;
        memory.keyLit[key] = 1;
    } else if (context.shown == EffectCode::MULTILAYER && context.layer != EffectCode::NONE) {
        LayerRecord& multi = profile.multiLayer;
        if (keyEffectCode(multi, key) != context.layer) {
            setKeyEffectCode(multi, key, context.layer);
        }
        // A CUSTOMIZE layer of the multi-layer always paints into custom1, whatever memory the
        // context names.
        if (context.layer == EffectCode::CUSTOMIZE) {
            multi.custom1.keyColor[key] = context.paintColor;
            multi.custom1.keyLit[key] = 1;
        }
    }
    // True for every shown effect but SYSTEM_STATUS, even when nothing was written.
    return true;
}

void rightClickKey(ProfileRecord& profile, const PaintContext& context, int key) {
    if (context.shown == EffectCode::CUSTOMIZE) {
        CustomParams& memory = chosenMemory(profile.baseLayer, context.memory);
        memory.keyColor[key] = 0;
        memory.presetKind = PresetKind::CUSTOM;
    } else if (context.shown == EffectCode::MULTILAYER) {
        // The key is unassigned whichever layer the page has current.
        setKeyEffectCode(profile.multiLayer, key, EffectCode::NONE);
    }
}

std::optional<Color> middleClickKey(ProfileRecord& profile, const PaintContext& context, int key) {
    if (context.shown != EffectCode::CUSTOMIZE) {
        return std::nullopt;
    }
    return chosenMemory(profile.baseLayer, context.memory).keyColor[key];
}

void applyPresetChoice(CustomParams& memory, PresetKind choice) {
    memory.presetKind = choice;
    if (choice != PresetKind::CUSTOM) {
        fillCustomPreset(memory);
    }
}

} // namespace lumetta
