#pragma once

#include "lighting/model/Color.h"
#include "lighting/model/CustomParams.h"
#include "lighting/model/EffectCode.h"
#include "lighting/model/ProfileRecord.h"

#include <string>
#include <string_view>

namespace lumetta {

// Where the current colour goes for the shown effect: a colour field of the record, or the paint
// colour (CUSTOMIZE, and CUSTOMIZE layers of the multi-layer), or nowhere.
struct ColorTarget {
    Color* field = nullptr;
    bool paintColor = false;
};

// `editsBackground` is the shown page's choice (the multi-layer page's for MULTILAYER); it counts
// only for the effects whose page can make it. `layer` is the multi-layer page's current layer.
ColorTarget currentColorTarget(ProfileRecord& profile, EffectCode shown, bool editsBackground,
                               EffectCode layer);

// Writes `color` where currentColorTarget says; returns whether anything took it.
bool storeCurrentColor(ProfileRecord& profile, EffectCode shown, bool editsBackground,
                       EffectCode layer, Color color, Color& paintColor);

// The texts of the value buttons: "%d" per channel, and the colour as "#RRGGBB" in upper case,
// red first as people read and copy colour codes (the stored value is laid out blue, green, red).
std::u16string channelText(std::uint8_t value);
std::u16string hexText(Color color);

// A value button's text as a channel: a decimal integer cut to its low byte; empty reads as 0.
std::uint8_t channelValue(std::u16string_view text);

// The three value texts as one colour.
Color colorFromTexts(std::u16string_view red, std::u16string_view green, std::u16string_view blue);

// The channel a colour slider moves (identifiers 1000, 1001, 1002) replaced in `color`;
// other identifiers leave it.
Color withSliderChannel(Color color, int sliderId, int position);

} // namespace lumetta
