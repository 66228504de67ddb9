#pragma once

#include "lighting/model/EffectCode.h"
#include "lighting/model/LayerRecord.h"

#include <vector>

namespace lumetta {

// The multi-layer's layer list: the multi-layer's effectList kept sorted by code, OFF (which
// sorts last) kept in the record but never shown as a layer.

// Sorts the entries in place, leaving empty slots (0 and 255) where they are.
void sortLayerList(LayerRecord& multiLayer);

// The layers the list shows, in slot order: every entry but OFF.
std::vector<EffectCode> shownLayers(const LayerRecord& multiLayer);

// ADD stays enabled until the list holds every layer effect and OFF.
bool canAddLayer(const LayerRecord& multiLayer);

// Adds a layer into the first free slot and sorts. Refused (false) for NONE, OFF's placeholder
// value 255, a layer already listed or a full list.
bool addLayer(LayerRecord& multiLayer, EffectCode code);

// Removes a listed layer (not OFF) and unassigns every key that used it. Returns the layer to
// make current: the one now at the removed layer's position in the shown list, else the last
// shown one, else NONE; returns `layer` itself when nothing was removed.
EffectCode deleteLayer(LayerRecord& multiLayer, EffectCode layer);

} // namespace lumetta

namespace lumetta {

// The multi-layer page's list menu: the items it shows and the selected one.
struct LayerMenu {
    std::vector<EffectCode> items;
    int selected = -1;
    EffectCode current() const {
        return selected >= 0 && static_cast<std::size_t>(selected) < items.size()
                   ? items[static_cast<std::size_t>(selected)]
                   : EffectCode::NONE;
    }
    bool operator==(const LayerMenu&) const = default;
};

// Whether the menu still mirrors the list: its items are the shown layers, in slot order.
bool layerMenuMatches(const LayerRecord& multiLayer, const LayerMenu& menu);

// The page's refresh: sorts the list and, when the menu no longer mirrors it, rebuilds the menu
// keeping the current layer selected if it is still listed (else the first). Returns whether the
// menu was rebuilt.
bool refreshLayerMenu(LayerRecord& multiLayer, LayerMenu& menu);

} // namespace lumetta
