#pragma once

#include "lighting/pages/ModeList.h"
#include "skin/widgets/CBtnMenu.h"

namespace lumetta {

// The colour swatch of an effect's row in the LED mode list and the layer list: a small framed
// box at the row's right end, filled with the effect's colour, showing the colour circle while
// random colour is on, and not shown for effects without a colour.

// Writes the swatch into an item's icon fields; returns whether they changed.
bool setItemSwatch(BMPMENUINFO& item, const ModeSwatch& swatch);

// Gives every row of a created list its swatch box, framed in the list's text colour, at the
// right end of the row as wide as it is now (narrower while the scroll bar shows): again after
// each rebuild of the items, which may show or hide the bar.
void placeRowSwatches(CBtnMenu& list);

} // namespace lumetta
