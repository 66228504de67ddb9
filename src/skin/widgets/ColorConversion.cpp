/*
 * Converts between HSV triples and packed system colours, and scales fractions up to whole picker
 * steps. HsvToRgb clamps saturation and value, wraps the hue into [0, 360) and fills the channels
 * from one of six 60-degree sectors. RgbToHsv works back from the largest and smallest channel.
 * channel is the shared rounding from [0, 1] to a byte.
 */
#include "skin/widgets/ColorConversion.h"

#include <algorithm>
#include <cmath>

namespace lumetta {

namespace {

std::uint8_t channel(double c) {
    // Halves round down: c = 0.5 gives ceil(127.0) = 127, c = 1 gives 255; the clamp keeps stray
    // inputs inside a byte.
    const double v = std::ceil(c * 255.0 - 0.5);
    return std::uint8_t(std::clamp(v, 0.0, 255.0));
}

} // namespace

gfx::SysColor HsvToRgb(const Hsv& hsv) {
    const double s = std::clamp(hsv.saturation, 0.0, 1.0);
    const double v = std::clamp(hsv.value, 0.0, 1.0);
    // No saturation means no hue: v = 0.5 gives grey (127, 127, 127).
    if (s <= 0.0) {
        return gfx::sysColor(channel(v), channel(v), channel(v));
    }
    double h = hsv.hue;
    // A hue of -30 wraps to 330 and 720 to 0.
    if (h >= 360.0 || h < 0.0) {
        h = std::fmod(h, 360.0);
        if (h < 0.0) {
            h += 360.0;
        }
    }
    const double scaled = h / 60.0;
    // The min keeps the sector at 5 if a tiny negative hue plus 360 still rounds to 360.
    const int sector = std::min(int(scaled), 5);
    // Hue 90 gives scaled 1.5, sector 1, f 0.5; with s = v = 1, q = 0.5 and the colour is (127,
    // 255, 0).
    const double f = scaled - sector;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    double r = 0, g = 0, b = 0;
    switch (sector) {
    case 0:
        r = v, g = t, b = p;
        break;
    case 1:
        r = q, g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = t;
        break;
    case 3:
        r = p, g = q, b = v;
        break;
    case 4:
        r = t, g = p, b = v;
        break;
    default:
        r = v, g = p, b = q;
        break;
    }
    return gfx::sysColor(channel(r), channel(g), channel(b));
}

Hsv RgbToHsv(gfx::SysColor color) {
    const double r = gfx::sysRed(color) / 255.0;
    const double g = gfx::sysGreen(color) / 255.0;
    const double b = gfx::sysBlue(color) / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    Hsv hsv;
    hsv.value = max;
    // Black keeps hue and saturation 0 and avoids dividing by max.
    if (max <= 0.0) {
        return hsv;
    }
    const double delta = max - min;
    hsv.saturation = delta / max;
    if (delta <= 0.0) {
        return hsv;
    }
    double h = 0;
    // Exact comparison is sound because max is one of r, g and b; on ties red wins, then green.
    if (max == r) {
        h = (g - b) / delta;
    } else if (max == g) {
        h = 2.0 + (b - r) / delta;
    } else {
        h = 4.0 + (r - g) / delta;
    }
    h *= 60.0;
    // Red-led colours with more blue than green come out negative, e.g. (255, 0, 128) gives about
    // -30.1, stored as 329.9.
    if (h < 0.0) {
        h += 360.0;
    }
    hsv.hue = h;
    return hsv;
}

int ScaledUp(double x, int scale) {
    // The 1e-9 drops floating-point noise just above a whole number, while a true fraction still
    // rounds up: x = 0.25, scale 10 gives 3.
    return int(std::ceil(x * scale - 1e-9));
}

} // namespace lumetta
