#pragma once

#include "lighting/model/EffectCode.h"
#include "lighting/model/LayerRecord.h"

#include <vector>

namespace lumetta {

// The list's entries in slot order, without the empty slots (0 and 255) a list read from a file
// may hold before or between them.
std::vector<EffectCode> listedEffects(const LayerRecord& layer);

// Moves the entries to the front, keeping their order, and clears the slots after them.
void packEffectList(LayerRecord& layer);

// The slot of a code in a layer's effectList, or -1.
int effectListIndex(const LayerRecord& layer, EffectCode code);

// Where the LED page's add puts new effects, given its selected item: right after it, or before
// the last item when the selected one is last (the list keeps ending with what ended it).
int effectAddPosition(const LayerRecord& layer, int selected);

// Stores code at position (-1: after the last entry); the slots from position on move up by one.
// Refused, changing nothing, when the list is full, when code is NONE or already in the list.
bool insertEffect(LayerRecord& layer, EffectCode code, int position);

} // namespace lumetta
