#pragma once

#include "platform/gfx/Color.h"

namespace lumetta {

// The colour component a picker's one-dimensional control carries, and how the two-dimensional
// field's x and y map onto the other two. Hue is held in tenths of a degree (0..3599),
// saturation and value in parts of their range (normally 1000), red, green and blue in 0..255.
namespace pickermode {
inline constexpr int Red = 0;
inline constexpr int Green = 1;
inline constexpr int Blue = 2;
inline constexpr int Hue = 3;
inline constexpr int Saturation = 4;
inline constexpr int Value = 5;
inline constexpr int Reversed = 0x80; // the slider's value runs from max down to min
inline constexpr int Mask = 0x7F;
} // namespace pickermode

struct PickerRange {
    int min = 0;
    int max = 255;
    int line = 1;
    int page = 10;
};

bool IsRgbMode(int mode);
// The fixed component's range and steps for a mode.
PickerRange FixedRange(int mode);
// The colour at fixed component z and field point (x, y) of ranges xRange and yRange.
gfx::SysColor PickerColor(int mode, int z, int x, int y, int xRange, int yRange);

struct PickerPoint {
    int z = 0;
    int x = 0;
    int y = 0;
};
// The field point and fixed component that show colour (HSV parts rounded up).
PickerPoint PickerPointOf(int mode, gfx::SysColor color, int xRange, int yRange);

} // namespace lumetta
