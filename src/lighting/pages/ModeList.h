#pragma once

#include "lighting/model/EffectCode.h"
#include "lighting/model/LayerRecord.h"

#include "lighting/model/Color.h"

#include <span>
#include <string>
#include <string_view>

namespace lumetta {

// The LED mode list: the base layer's effectList, edited from the LED page. Items are the list's
// entries in slot order; empty slots (0 and 255) that a file left before or between entries show
// nothing, and an edit packs the list first, so that item positions are slots again. Invalid
// edits (a full list, a duplicate, deleting OFF or the only entry) change nothing and report -1.

// Whether a list slot holds an entry.
bool isListEntry(EffectCode code);

// Number of entries.
int modeCount(const LayerRecord& layer);

// Inserts `code` at `position` (-1: at the end); later slots move up by one. True when added.
bool addMode(LayerRecord& layer, EffectCode code, int position = -1);

// UP, DOWN and DEL on the selected item; each returns the item to select afterwards, or -1 when
// nothing changed.
int moveModeUp(LayerRecord& layer, int selected);
int moveModeDown(LayerRecord& layer, int selected);
int deleteMode(LayerRecord& layer, int selected);

// Inserts the new-effect dialog's choices after the selected item (before the last one when the
// selected item is last, which keeps OFF at the end); returns the item to select, the last one
// inserted, or -1 when none was.
int insertModes(LayerRecord& layer, int selected, std::span<const EffectCode> codes);

// ADD stays enabled until the list holds every effect the new-effect dialog can offer.
bool canAddMode(const LayerRecord& layer);

struct ModeButtons {
    bool up = false;
    bool down = false;
    bool del = false;
    bool operator==(const ModeButtons&) const = default;
};

// Whether a menu showing `items` still mirrors the list: the items are its entries, in order.
bool modeListMatches(const LayerRecord& layer, std::span<const EffectCode> items);

// The swatch of a list item: the effect's foreground colour and whether random colour is on,
// for the effects that have them.
struct ModeSwatch {
    bool hasColor = false;
    Color color = 0;
    bool random = false;
    bool operator==(const ModeSwatch&) const = default;
};
ModeSwatch modeSwatch(const LayerRecord& layer, EffectCode code);

// The label of the profile button: the profile's name, or the "STR_PROFILE" text followed by the
// 1-based profile number when it has none.
std::u16string profileLabel(const char16_t* name, int index, std::u16string_view profileText);

// The mode buttons while `shown` is the shown effect and `selected` the selected item (-1 none).
ModeButtons modeButtons(const LayerRecord& layer, EffectCode shown, int selected);

} // namespace lumetta
