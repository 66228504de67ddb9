/*
 * Edits a layer's fixed-size effectList, whose entries may be separated by empty slots (codes 0
 * and 255): listing skips them, packing moves the entries to the front, and insertion shifts the
 * later slots up.
 */
#include "lighting/model/EffectList.h"

#include "lighting/model/EffectCount.h"

#include <algorithm>

namespace lumetta {

namespace {

bool emptySlot(EffectCode code) {
    return toInt(code) == 0 || toInt(code) == 255;
}

} // namespace

std::vector<EffectCode> listedEffects(const LayerRecord& layer) {
    std::vector<EffectCode> entries;
    for (const EffectCode code : layer.effectList) {
        if (!emptySlot(code)) {
            entries.push_back(code);
        }
    }
    return entries;
}

void packEffectList(LayerRecord& layer) {
    const std::vector<EffectCode> entries = listedEffects(layer);
    // The entries are copied out first because the array is cleared before they are written back.
    std::fill(std::begin(layer.effectList), std::end(layer.effectList), EffectCode::NONE);
    std::copy(entries.begin(), entries.end(), layer.effectList);
}

int effectListIndex(const LayerRecord& layer, EffectCode code) {
    for (int slot = 0; slot < EFFECT_LIST_SLOTS; ++slot) {
        if (layer.effectList[slot] == code) {
            return slot;
        }
    }
    return -1;
}

int effectAddPosition(const LayerRecord& layer, int selected) {
    // An out-of-range selection counts as the first item: with 4 entries, selected 1 gives 2,
    // selected 3 (last) gives 3, and with no entries the result is 0.
    const int count = effectCount(layer);
    if (selected < 0 || selected >= count) {
        selected = 0;
    }
    return selected < count - 1 ? selected + 1 : std::max(count - 1, 0);
}

bool insertEffect(LayerRecord& layer, EffectCode code, int position) {
    const int count = effectCount(layer);
    if (code == EffectCode::NONE || count >= EFFECT_LIST_SLOTS ||
        effectListIndex(layer, code) >= 0) {
        return false;
    }
    // Out-of-range positions, including -1, append after the last counted entry.
    if (position < 0 || position > count) {
        position = count;
    }
    // Walking down from the last slot moves each slot up before it is overwritten.
    for (int slot = EFFECT_LIST_SLOTS - 1; slot > position; --slot) {
        layer.effectList[slot] = layer.effectList[slot - 1];
    }
    layer.effectList[position] = code;
    return true;
}

} // namespace lumetta
