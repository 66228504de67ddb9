#pragma once

#include "lighting/model/Color.h"
#include "lighting/model/CustomParams.h"
#include "lighting/model/EffectCode.h"
#include "lighting/model/ProfileRecord.h"

#include <optional>

namespace lumetta {

// What painting keys needs to know of the LED page besides the record.
struct PaintContext {
    EffectCode shown = EffectCode::NONE;
    CustomMemory memory = CustomMemory::MEMORY1;
    Color paintColor = 0;
    EffectCode layer = EffectCode::NONE; // the multi-layer page's current layer
    bool editsBackground = false;        // the multi-layer page's choice for that layer
};

CustomParams& chosenMemory(LayerRecord& layer, CustomMemory memory);

// A left click on key `key`: under CUSTOMIZE the key takes the paint colour in the chosen memory
// (which becomes a custom set); under MULTILAYER it joins the current layer, a CUSTOMIZE layer
// also taking the paint colour. False while SYSTEM_STATUS is shown: the click is ignored.
bool leftClickKey(ProfileRecord& profile, const PaintContext& context, int key);

// A right click clears: under CUSTOMIZE the key's colour becomes black (it stays lit), under
// MULTILAYER the key leaves its layer.
void rightClickKey(ProfileRecord& profile, const PaintContext& context, int key);

// A middle click under CUSTOMIZE picks the key's colour up as the current colour.
std::optional<Color> middleClickKey(ProfileRecord& profile, const PaintContext& context, int key);

// Copies the customization page's preset choice into the chosen memory and fills it unless the
// choice is the custom set.
void applyPresetChoice(CustomParams& memory, PresetKind choice);

} // namespace lumetta
