#pragma once

#include "device/channel/CommandCatalogue.h"
#include "lighting/keys/KeyGeometry.h"
#include "lighting/keys/RubberBand.h"
#include "lighting/model/KeyMap.h"
#include "lighting/pages/KeyActions.h"
#include "lighting/preview/LivePreview.h"

#include <array>
#include <cstdint>

namespace lumetta {

// Per key: the layer a clear selection on MULTILAYER leaves the key with.
using PendingLayers = std::array<std::uint16_t, MAX_KEYS>;

// A rubber band can paint under CUSTOMIZE, and under MULTILAYER while a layer is current.
bool selectionAllowed(EffectCode shown, EffectCode layer);

// What the keys show while the band moves: the keys under it as the band would leave them, the
// others as the record holds them. `keys` holds what the keys show now (colour-cycle keys keep
// their colour).
void showSelection(const ProfileRecord& profile, const PaintContext& context, SelectionMode mode,
                   const KeyFlags& covered, KeyShowTable& keys, PendingLayers& pending,
                   const KeyMap& map = keyMap());

// Writes what the band showed into the record when it is released. Under CUSTOMIZE the chosen
// memory becomes a custom set and is sent to the keyboard; returns the OR of the commands' results
// (0 when nothing was sent).
int applySelection(CommandCatalogue& channel, ProfileRecord& profile, const PaintContext& context,
                   SelectionMode mode, const KeyFlags& covered, const KeyShowTable& keys,
                   const PendingLayers& pending, const KeyMap& map = keyMap());

} // namespace lumetta
