#include "lighting/preview/WaveGradient.h"

#include <cstdint>

namespace lumetta {

Color waveGradient(Color color, int keyIndex, const KeyMap& map) {
    int column = map.keyColumn[keyIndex];
    if (column > WAVE_LAST_COLUMN) {
        column = WAVE_LAST_COLUMN;
    }
    // Column 0 (a key missing from the map) wraps as an unsigned byte, as the blend always did.
    const auto x = static_cast<std::uint8_t>(column - 1);
    const int red = colorRed(color);
    const int green = colorGreen(color);
    const int blue = colorBlue(color);

    const int r = x < 7 ? 0 : ((x - 7) * red) / 14;
    const auto t = static_cast<std::uint8_t>(x <= 7 ? 2 * x : x + 7);
    const int g = ((t < 14 ? t : 28 - t) * green) / 14;
    const auto u = static_cast<std::uint8_t>(x <= 7 ? 2 * (x + 7) : x + 21);
    int b = ((u < 14 ? u : 28 - u) * blue) / 14;
    if (b < 0) {
        b = 0;
    }
    return makeColor(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                     static_cast<std::uint8_t>(b));
}

} // namespace lumetta
