#pragma once

#include "lighting/model/Color.h"
#include "lighting/model/KeyMap.h"

namespace lumetta {

// The last palette column the wave preview blends over. Keys further right show this column's
// colour: past it the blend would run red above 255 and green below 0.
inline constexpr int WAVE_LAST_COLUMN = 22;

// The COLOR_WAVE preview of one key: column 1 shows the colour's blue, column 8 its green and
// column 22 its red, with linear blends between.
Color waveGradient(Color color, int keyIndex, const KeyMap& map = keyMap());

} // namespace lumetta
