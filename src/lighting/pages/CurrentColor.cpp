/*
 * Decides where the colour being edited is stored for the shown effect, and converts colours to
 * and from the texts of the value buttons. currentColorTarget picks a field of the profile's base
 * layer, or of its multi-layer for MULTILAYER, and storeCurrentColor writes through that choice.
 * The text helpers format channels and "#RRGGBB", and parse decimal channel texts.
 * withSliderChannel replaces one channel for a slider.
 */
#include "lighting/pages/CurrentColor.h"

#include "lighting/preview/EffectColors.h"

#include <cstdio>

namespace lumetta {

namespace {

// The block type must have both a color and a backColor member.
template <typename Block> Color* foreOrBack(Block& block, bool background) {
    return background ? &block.backColor : &block.color;
}

// Unlike the base-layer switch, STAR_EFFECT here can target its background and BREATH ignores
// randomColor. Effects with no case, such as COLOR_CYCLE, get no target.
ColorTarget multiLayerTarget(LayerRecord& multi, EffectCode layer, bool background) {
    switch (layer) {
    case EffectCode::STATIC:
        return {&multi.staticParams.color};
    case EffectCode::COLOR_WAVE:
        return {&multi.waveParams.color};
    case EffectCode::BREATH:
        return {&multi.breathParams.color};
    case EffectCode::CROSS_LINE:
        return {foreOrBack(multi.crossLineParams, background)};
    case EffectCode::SINGLE_KEY:
        return {foreOrBack(multi.singleKeyParams, background)};
    case EffectCode::STAR_EFFECT:
        return {foreOrBack(multi.starParams, background)};
    case EffectCode::RAIN_DROP:
        return {foreOrBack(multi.raindropParams, background)};
    case EffectCode::RIPPLE:
        return {foreOrBack(multi.rippleParams, background)};
    case EffectCode::GAME_SNAKE:
        return {foreOrBack(multi.snakeParams, background)};
    case EffectCode::AURORA_MODE:
        return {foreOrBack(multi.auroraParams, background)};
    case EffectCode::CUSTOMIZE:
        return {nullptr, true};
    default:
        return {};
    }
}

} // namespace

ColorTarget currentColorTarget(ProfileRecord& profile, EffectCode shown, bool editsBackground,
                               EffectCode layer) {
    LayerRecord& base = profile.baseLayer;
    // The page's background choice counts only when the shown effect may edit a background.
    const bool background = editsBackground && mayEditBackground(shown);
    switch (shown) {
    case EffectCode::STATIC:
        return {&base.staticParams.color};
    case EffectCode::COLOR_WAVE:
        return {&base.waveParams.color};
    case EffectCode::CROSS_LINE:
        // CROSS_LINE ignores editsBackground: useFirstColor == 1 picks the foreground field, and
        // any other value picks backColor.
        return {base.crossLineParams.useFirstColor == 1 ? &base.crossLineParams.color
                                                        : &base.crossLineParams.backColor};
    case EffectCode::SINGLE_KEY:
        return {foreOrBack(base.singleKeyParams, background)};
    case EffectCode::STAR_EFFECT:
        return {&base.starParams.color};
    case EffectCode::RAIN_DROP:
        return {foreOrBack(base.raindropParams, background)};
    case EffectCode::RIPPLE:
        return {foreOrBack(base.rippleParams, background)};
    case EffectCode::GAME_SNAKE:
        return {foreOrBack(base.snakeParams, background)};
    case EffectCode::AURORA_MODE:
        return {foreOrBack(base.auroraParams, background)};
    case EffectCode::BREATH:
        // A breathing effect with random colour takes no colour.
        if (base.breathParams.randomColor != 0) {
            return {};
        }
        return {&base.breathParams.color};
    case EffectCode::CUSTOMIZE:
        return {nullptr, true};
    case EffectCode::MULTILAYER:
        // The background test uses the current layer, not MULTILAYER itself.
        return multiLayerTarget(profile.multiLayer, layer,
                                editsBackground && mayEditBackground(layer));
    default:
        return {};
    }
}

bool storeCurrentColor(ProfileRecord& profile, EffectCode shown, bool editsBackground,
                       EffectCode layer, Color color, Color& paintColor) {
    const ColorTarget target = currentColorTarget(profile, shown, editsBackground, layer);
    // The paint colour is checked first; when it is chosen, no field exists and the record is left
    // as it is.
    if (target.paintColor) {
        paintColor = color;
        return true;
    }
    if (target.field) {
        *target.field = color;
        return true;
    }
    return false;
}

std::u16string channelText(std::uint8_t value) {
    const std::string text = std::to_string(value);
    return {text.begin(), text.end()};
}

std::u16string hexText(Color color) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", unsigned(colorRed(color)),
                  unsigned(colorGreen(color)), unsigned(colorBlue(color)));
    // The format always gives exactly seven characters, e.g. red 255, green 16, blue 0 give
    // "#FF1000".
    return {text, text + 7};
}

// Skips leading spaces and tabs, takes one optional sign, then reads digits up to the first
// non-digit. "12ab" gives 12, "300" gives 44 (300 mod 256), "-1" gives 255, and empty text gives
// 0.
std::uint8_t channelValue(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    unsigned value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + static_cast<unsigned>(text[i] - u'0');
        value &= 0xFFFFFF; // only the low byte is kept; this keeps long digit runs from overflowing
    }
    return static_cast<std::uint8_t>(negative ? 0u - value : value);
}

Color colorFromTexts(std::u16string_view red, std::u16string_view green, std::u16string_view blue) {
    return makeColor(channelValue(red), channelValue(green), channelValue(blue));
}

Color withSliderChannel(Color color, int sliderId, int position) {
    // The position is cut to its low byte, so 256 stores 0.
    const auto value = static_cast<std::uint8_t>(position);
    switch (sliderId) {
    case 1000:
        return makeColor(value, colorGreen(color), colorBlue(color));
    case 1001:
        return makeColor(colorRed(color), value, colorBlue(color));
    case 1002:
        return makeColor(colorRed(color), colorGreen(color), value);
    default:
        return color;
    }
}

} // namespace lumetta
