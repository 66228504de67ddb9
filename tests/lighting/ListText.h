#pragma once

#include "lighting/model/EffectCode.h"
#include "lighting/model/LayerRecord.h"

#include <initializer_list>
#include <string>

namespace lumetta::testing {

// A list as "STATIC,BREATH,OFF" (slots up to the first empty one; "-" for an empty slot
// followed by entries, "?" for a value without a name), so failures read as lists.
inline std::string listText(const LayerRecord& layer) {
    int last = EFFECT_LIST_SLOTS - 1;
    while (last >= 0 && layer.effectList[last] == EffectCode::NONE) {
        --last;
    }
    std::string text;
    for (int slot = 0; slot <= last; ++slot) {
        const EffectCode code = layer.effectList[slot];
        const std::string_view key = effectKey(code);
        text += slot ? "," : "";
        text += code == EffectCode::NONE ? std::string("-")
                : key.empty()            ? std::string("?")
                                         : std::string(key);
    }
    return text;
}

inline LayerRecord layerWithList(std::initializer_list<EffectCode> codes) {
    LayerRecord layer{};
    int slot = 0;
    for (const EffectCode code : codes) {
        layer.effectList[slot++] = code;
    }
    return layer;
}

} // namespace lumetta::testing
