/*
 * Maps between a colour and a picker's three coordinates: the fixed component z that the slider
 * carries, and the field point (x, y). The RGB modes put one channel in z and scale the other two
 * linearly between 0..255 and the axis ranges. The HSV modes go through ColorConversion, with hue
 * in tenths of a degree and saturation and value in thousandths. PickerColor turns coordinates
 * into a colour and PickerPointOf turns a colour back into coordinates.
 */
#include "skin/widgets/ColorPickerMode.h"

#include "skin/widgets/ColorConversion.h"

#include <algorithm>
#include <array>

namespace lumetta {

namespace {

// Channel index (0 red, 1 green, 2 blue) of z, x and y in the red, green and blue modes.
struct Channels {
    int z, x, y;
};
// Indexed by mode: red puts red in z, blue on x and green on y; green puts green in z, blue on x
// and red on y; blue puts blue in z, green on x and red on y.
constexpr std::array<Channels, 3> kRgb{{{0, 2, 1}, {1, 2, 0}, {2, 1, 0}}};

int scaleTo(int v, int from, int to) {
    if (from <= 0) {
        return 0;
    }
    // The 64-bit product cannot overflow and the division truncates: 128 from 255 to 100 gives
    // 12800 / 255 = 50. An empty or negative source range gives 0.
    return std::clamp(int((long long)v * to / from), 0, to);
}

std::uint8_t channelOf(gfx::SysColor c, int i) {
    return i == 0 ? gfx::sysRed(c) : i == 1 ? gfx::sysGreen(c) : gfx::sysBlue(c);
}

} // namespace

bool IsRgbMode(int mode) {
    const int m = mode & pickermode::Mask;
    // The Reversed flag is masked off before the range test.
    return m >= pickermode::Red && m <= pickermode::Blue;
}

PickerRange FixedRange(int mode) {
    switch (mode & pickermode::Mask) {
    case pickermode::Hue:
        // Tenths of a degree: a line step is one degree and a page step is ten.
        return {0, 3599, 10, 100};
    case pickermode::Saturation:
    case pickermode::Value:
        return {0, 1000, 10, 100};
    default:
        return {0, 255, 1, 10};
    }
}

gfx::SysColor PickerColor(int mode, int z, int x, int y, int xRange, int yRange) {
    const int m = mode & pickermode::Mask;
    if (IsRgbMode(m)) {
        std::array<int, 3> c{};
        // IsRgbMode keeps m within 0..2, so it can index kRgb.
        c[kRgb[m].z] = std::clamp(z, 0, 255);
        c[kRgb[m].x] = scaleTo(x, xRange, 255);
        c[kRgb[m].y] = scaleTo(y, yRange, 255);
        return gfx::sysColor(std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2]));
    }
    // The fraction of an axis; an empty range counts as 0.
    const auto part = [](int v, int range) { return range > 0 ? double(v) / range : 0.0; };
    Hsv hsv;
    switch (m) {
    case pickermode::Saturation:
        // Here x runs once around the hue circle: x = xRange gives hue 360, which HsvToRgb wraps
        // to red.
        hsv = {part(x, xRange) * 360.0, z / 1000.0, part(y, yRange)};
        break;
    case pickermode::Value:
        hsv = {part(x, xRange) * 360.0, part(y, yRange), z / 1000.0};
        break;
    default:
        // Hue mode, and any unknown mode: z is tenths of a degree.
        hsv = {z / 10.0, part(x, xRange), part(y, yRange)};
        break;
    }
    return HsvToRgb(hsv);
}

PickerPoint PickerPointOf(int mode, gfx::SysColor color, int xRange, int yRange) {
    const int m = mode & pickermode::Mask;
    if (IsRgbMode(m)) {
        return {channelOf(color, kRgb[m].z), scaleTo(channelOf(color, kRgb[m].x), 255, xRange),
                scaleTo(channelOf(color, kRgb[m].y), 255, yRange)};
    }
    const Hsv hsv = RgbToHsv(color);
    // Rounding up can reach 3600 (hue 359.99 gives 3600); the modulo folds it back to 0. Only the
    // hue branch uses it.
    const int hue = ScaledUp(hsv.hue, 10) % 3600;
    switch (m) {
    case pickermode::Saturation:
        return {ScaledUp(hsv.saturation, 1000), ScaledUp(hsv.hue / 360.0, xRange),
                ScaledUp(hsv.value, yRange)};
    case pickermode::Value:
        return {ScaledUp(hsv.value, 1000), ScaledUp(hsv.hue / 360.0, xRange),
                ScaledUp(hsv.saturation, yRange)};
    default:
        return {hue, ScaledUp(hsv.saturation, xRange), ScaledUp(hsv.value, yRange)};
    }
}

} // namespace lumetta
