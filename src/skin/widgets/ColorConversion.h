#pragma once

#include "platform/gfx/Color.h"

namespace lumetta {

// Hue in degrees [0, 360), saturation and value in [0, 1].
struct Hsv {
    double hue = 0;
    double saturation = 0;
    double value = 0;
};

// The six-sector formula; a hue of 360 counts as 0 and saturation 0 gives grey. Each channel c
// becomes ceil(c * 255 - 0.5).
gfx::SysColor HsvToRgb(const Hsv& hsv);
// value = max, saturation = (max - min) / max (0 for black), hue in [0, 360).
Hsv RgbToHsv(gfx::SysColor color);
// x scaled up and rounded up, as the pickers store hue, saturation and value; products that
// miss a whole number only by floating-point noise are taken as that number.
int ScaledUp(double x, int scale);

} // namespace lumetta
