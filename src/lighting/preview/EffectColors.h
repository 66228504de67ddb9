#pragma once

#include "lighting/model/Color.h"
#include "lighting/model/EffectCode.h"
#include "lighting/model/LayerRecord.h"

namespace lumetta {

// The colours an effect shows in the key picture; missing values are 0.
struct EffectColors {
    Color fore = 0;
    Color back = 0;
    int randomColor = 0;
    bool operator==(const EffectColors&) const = default;
};

// Where the colours are read: the base layer's shown effect, or a layer of the multi-layer.
// The two differ for CROSS_LINE (the base layer previews the colour useFirstColor names, a layer
// gives both) and BREATH (a layer's random colour is not consulted).
enum class ColorSource { BASE_LAYER, MULTI_LAYER };

EffectColors effectColors(const LayerRecord& layer, EffectCode code, Color paintColor,
                          ColorSource source);

// The effects whose page may choose to edit the background colour.
bool mayEditBackground(EffectCode code);

} // namespace lumetta
