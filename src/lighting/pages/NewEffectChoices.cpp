/*
 * Builds the new-effect dialog's list of choices and tracks which of them the user checks.
 * newEffectChoices filters a fixed candidate order; NewEffectChecks keeps one check flag per
 * choice, parallel to the codes, and returns the checked codes in that order.
 */
#include "lighting/pages/NewEffectChoices.h"

#include <algorithm>

namespace lumetta {

std::vector<EffectCode> newEffectChoices(const LayerRecord* layer, bool layerMode) {
    constexpr EffectCode CANDIDATES[] = {
        EffectCode::STATIC,     EffectCode::BREATH,      EffectCode::COLOR_WAVE,
        EffectCode::GAME_SNAKE, EffectCode::RAIN_DROP,   EffectCode::SINGLE_KEY,
        EffectCode::RIPPLE,     EffectCode::AURORA_MODE, EffectCode::COLOR_CYCLE,
        EffectCode::MULTILAYER, EffectCode::OFF,
    };
    std::vector<EffectCode> choices;
    for (const EffectCode code : CANDIDATES) {
        // Layer mode drops MULTILAYER; a null layer filters out nothing else.
        if (layerMode && code == EffectCode::MULTILAYER) {
            continue;
        }
        // A code found in any slot counts as listed, so it is not offered again.
        if (layer && std::find(std::begin(layer->effectList), std::end(layer->effectList), code) !=
                         std::end(layer->effectList)) {
            continue;
        }
        choices.push_back(code);
    }
    return choices;
}

NewEffectChecks::NewEffectChecks(std::vector<EffectCode> codes)
    : codes_(std::move(codes)), checked_(codes_.size(), false) {
    if (!codes_.empty()) {
        current_ = codes_.front();
    }
}

void NewEffectChecks::click(int index, EffectCode code) {
    if (index >= 0 && static_cast<std::size_t>(index) < codes_.size()) {
        checked_[index] = !checked_[index];
    }
    // The clicked code becomes current even when the index is out of range and nothing is toggled.
    current_ = code;
}

std::vector<EffectCode> NewEffectChecks::chosen() const {
    std::vector<EffectCode> codes;
    for (std::size_t i = 0; i < codes_.size(); ++i) {
        if (checked_[i] && codes_[i] != EffectCode::NONE) {
            codes.push_back(codes_[i]);
        }
    }
    return codes;
}

} // namespace lumetta
