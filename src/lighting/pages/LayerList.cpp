/*
 * Keeps the multi-layer's layer list, held in its effectList, sorted by code, and mirrors it in
 * the page's list menu. Adding fills the first empty slot and re-sorts; deleting shifts later
 * slots down and unassigns the removed layer's keys. shownLayers gives the order that deleteLayer
 * and refreshLayerMenu both work from.
 */
#include "lighting/pages/LayerList.h"

#include "lighting/pages/ModeList.h"

#include <algorithm>
#include <utility>

namespace lumetta {

namespace {

// In this file only canAddLayer reads this set; addLayer accepts any list entry code.
constexpr EffectCode LAYER_EFFECTS[] = {
    EffectCode::STATIC,     EffectCode::BREATH,      EffectCode::COLOR_WAVE,
    EffectCode::GAME_SNAKE, EffectCode::RAIN_DROP,   EffectCode::SINGLE_KEY,
    EffectCode::RIPPLE,     EffectCode::AURORA_MODE, EffectCode::COLOR_CYCLE,
    EffectCode::OFF,
};

bool inList(const LayerRecord& layer, EffectCode code) {
    return std::find(std::begin(layer.effectList), std::end(layer.effectList), code) !=
           std::end(layer.effectList);
}

} // namespace

void sortLayerList(LayerRecord& multiLayer) {
    EffectCode* slots = multiLayer.effectList;
    // 255 is as empty as 0: it must not sort ahead of the codes as the smallest number.
    for (int i = 0; i < EFFECT_LIST_SLOTS - 1; ++i) {
        for (int j = i + 1; j < EFFECT_LIST_SLOTS; ++j) {
            // Entries swap only with entries, so the set of occupied slots stays fixed and the
            // codes are sorted across them: slots holding 7, 0, 3 become 3, 0, 7.
            if (!isListEntry(slots[i]) && !isListEntry(slots[j])) {
                break;
            }
            if (isListEntry(slots[i]) && isListEntry(slots[j]) &&
                toInt(slots[j]) < toInt(slots[i])) {
                std::swap(slots[i], slots[j]);
            }
        }
    }
}

std::vector<EffectCode> shownLayers(const LayerRecord& multiLayer) {
    std::vector<EffectCode> layers;
    for (const EffectCode code : multiLayer.effectList) {
        if (isListEntry(code) && code != EffectCode::OFF) {
            layers.push_back(code);
        }
    }
    return layers;
}

bool canAddLayer(const LayerRecord& multiLayer) {
    return !std::all_of(std::begin(LAYER_EFFECTS), std::end(LAYER_EFFECTS),
                        [&](EffectCode code) { return inList(multiLayer, code); });
}

bool addLayer(LayerRecord& multiLayer, EffectCode code) {
    if (!isListEntry(code) || inList(multiLayer, code)) {
        return false;
    }
    // A fresh list is [OFF]: the new layer takes a free slot, so OFF stays listed and keeps
    // holding its place when every layer effect has been added.
    EffectCode* slots = multiLayer.effectList;
    // The first slot holding NONE or 255 takes the code, and the sort then moves it among the
    // entries.
    EffectCode* free = std::find_if(slots, slots + EFFECT_LIST_SLOTS,
                                    [](EffectCode slot) { return !isListEntry(slot); });
    if (free == slots + EFFECT_LIST_SLOTS) {
        return false;
    }
    *free = code;
    sortLayerList(multiLayer);
    return true;
}

EffectCode deleteLayer(LayerRecord& multiLayer, EffectCode layer) {
    if (!isListEntry(layer) || layer == EffectCode::OFF) {
        return layer;
    }
    // The shown order before removal supplies the position used to pick the successor.
    const std::vector<EffectCode> before = shownLayers(multiLayer);
    const auto shownAt = std::find(before.begin(), before.end(), layer);
    EffectCode* slots = multiLayer.effectList;
    EffectCode* slot = std::find(slots, slots + EFFECT_LIST_SLOTS, layer);
    if (slot == slots + EFFECT_LIST_SLOTS || shownAt == before.end()) {
        return layer;
    }
    // Later slots, empty ones included, shift down one and the last slot becomes NONE, so the
    // remaining entries keep their sorted order.
    std::move(slot + 1, slots + EFFECT_LIST_SLOTS, slot);
    slots[EFFECT_LIST_SLOTS - 1] = EffectCode::NONE;
    // Keys assigned to the removed layer go back to no layer, across all MAX_KEYS keys.
    for (int key = 0; key < MAX_KEYS; ++key) {
        if (keyEffectCode(multiLayer, key) == layer) {
            setKeyEffectCode(multiLayer, key, EffectCode::NONE);
        }
    }
    const std::vector<EffectCode> after = shownLayers(multiLayer);
    if (after.empty()) {
        return EffectCode::NONE;
    }
    const auto position = static_cast<std::size_t>(shownAt - before.begin());
    // With shown [A, B, C], deleting B (position 1) returns C; deleting C (position 2) leaves only
    // [A, B] and returns B.
    return position < after.size() ? after[position] : after.back();
}

} // namespace lumetta

namespace lumetta {

bool layerMenuMatches(const LayerRecord& multiLayer, const LayerMenu& menu) {
    return shownLayers(multiLayer) == menu.items;
}

bool refreshLayerMenu(LayerRecord& multiLayer, LayerMenu& menu) {
    // The current layer is read before the sort, which may reorder the record even when the menu
    // then matches and nothing is rebuilt.
    const EffectCode remembered = menu.current();
    sortLayerList(multiLayer);
    if (layerMenuMatches(multiLayer, menu)) {
        return false;
    }
    menu.items = shownLayers(multiLayer);
    const auto found = std::find(menu.items.begin(), menu.items.end(), remembered);
    if (found != menu.items.end() && remembered != EffectCode::NONE) {
        menu.selected = static_cast<int>(found - menu.items.begin());
    } else {
        menu.selected = menu.items.empty() ? -1 : 0;
    }
    return true;
}

} // namespace lumetta
