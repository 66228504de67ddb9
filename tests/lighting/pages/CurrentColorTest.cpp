/*
 * Tests the current-colour helpers. currentColorTarget decides which colour field of a profile the
 * colour controls write, based on the shown effect, whether the background is being edited, and
 * under MULTILAYER the chosen layer. It can also name the paint colour, or no target at all.
 * storeCurrentColor writes through that choice and returns false when there is no target. The rest
 * converts between a colour, its hex and channel texts, and slider positions. Targets are checked
 * as byte offsets inside ProfileRecord, so moving a field in the record changes the expected
 * values.
 */
#include "lighting/pages/CurrentColor.h"

#include "lighting/model/LayerDefaults.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace lumetta {
namespace {

using E = EffectCode;

// Where a target lies in the record ("paint", "none" or the byte offset in the profile).
std::string targetText(ProfileRecord& profile, const ColorTarget& target) {
    if (target.paintColor) {
        return "paint";
    }
    if (!target.field) {
        return "none";
    }
    // Subtracting the two byte pointers gives the field's offset from the start of the profile,
    // which can then be compared as text.
    return std::to_string(reinterpret_cast<const std::byte*>(target.field) -
                          reinterpret_cast<const std::byte*>(&profile));
}

// The expected offset is the layer's offset in the profile, plus the effect block's offset in
// LayerRecord, plus the field's offset in the block. For example, at(base, 292, 8) lies 4 bytes
// past at(base, 292, 4) in the same cross-line block.
std::string at(std::size_t layer, std::size_t block, std::size_t field) {
    return std::to_string(layer + block + field);
}

TEST(CurrentColor, GoesToTheShownEffectsField) {
    const std::size_t base = offsetof(ProfileRecord, baseLayer);
    const std::size_t multi = offsetof(ProfileRecord, multiLayer);
    struct Row {
        EffectCode shown;
        bool background;
        EffectCode layer;
        int breathRandom;
        int useFirst;
        std::string target;
    };
    // The same effect can land on different fields. Cross line goes to +4 with useFirst 1 and to
    // +8 with useFirst 0, and breath has no target once randomColor is 1. Single key, ripple and
    // snake use +8 when the background flag is set, while static uses +4 even with the flag set.
    const Row rows[] = {
        {E::STATIC, true, E::NONE, 0, 1, at(base, 268, 4)},
        {E::COLOR_WAVE, false, E::NONE, 0, 1, at(base, 280, 4)},
        {E::CROSS_LINE, false, E::NONE, 0, 1, at(base, 292, 4)},
        {E::CROSS_LINE, false, E::NONE, 0, 0, at(base, 292, 8)},
        {E::SINGLE_KEY, true, E::NONE, 0, 1, at(base, 304, 8)},
        {E::STAR_EFFECT, true, E::NONE, 0, 1, at(base, 320, 4)}, // no page: foreground
        {E::RAIN_DROP, false, E::NONE, 0, 1, at(base, 336, 4)},
        {E::RIPPLE, true, E::NONE, 0, 1, at(base, 368, 8)},
        {E::GAME_SNAKE, true, E::NONE, 0, 1, at(base, 1532, 8)},
        {E::AURORA_MODE, false, E::NONE, 0, 1, at(base, 384, 4)},
        {E::BREATH, false, E::NONE, 0, 1, at(base, 356, 4)},
        {E::BREATH, false, E::NONE, 1, 1, "none"},
        {E::CUSTOMIZE, false, E::NONE, 0, 1, "paint"},
        {E::COLOR_CYCLE, false, E::NONE, 0, 1, "none"},
        {E::OFF, false, E::NONE, 0, 1, "none"},
        {E::MULTILAYER, false, E::STATIC, 0, 1, at(multi, 268, 4)},
        {E::MULTILAYER, false, E::BREATH, 1, 1, at(multi, 356, 4)}, // whatever its random
        {E::MULTILAYER, true, E::RAIN_DROP, 0, 1, at(multi, 336, 8)},
        {E::MULTILAYER, true, E::CROSS_LINE, 0, 1, at(multi, 292, 4)},
        {E::MULTILAYER, false, E::CUSTOMIZE, 0, 1, "paint"},
        {E::MULTILAYER, false, E::COLOR_CYCLE, 0, 1, "none"},
        {E::MULTILAYER, false, E::NONE, 0, 1, "none"},
    };
    for (const Row& row : rows) {
        ProfileRecord profile{};
        // The profile is reset before each row so that only the overrides differ between rows. The
        // breath flag is set in both layers so the base-layer and multilayer breath rows see the
        // same value.
        resetProfile(profile);
        profile.baseLayer.breathParams.randomColor = static_cast<std::uint8_t>(row.breathRandom);
        profile.multiLayer.breathParams.randomColor = static_cast<std::uint8_t>(row.breathRandom);
        profile.baseLayer.crossLineParams.useFirstColor = static_cast<std::uint8_t>(row.useFirst);
        const ColorTarget target =
            currentColorTarget(profile, row.shown, row.background, row.layer);
        EXPECT_EQ(targetText(profile, target), row.target)
            << toInt(row.shown) << " layer " << toInt(row.layer);
    }
}

TEST(CurrentColor, StoreWritesTheTargetOnly) {
    ProfileRecord profile{};
    resetProfile(profile);
    ProfileRecord before = profile;
    Color paint = 0x00FF0000;
    // Under CUSTOMIZE the target is the paint colour, so the value goes into the paint argument
    // and the profile compares equal to its earlier copy.
    EXPECT_TRUE(storeCurrentColor(profile, E::CUSTOMIZE, false, E::NONE, 0x123456, paint));
    EXPECT_EQ(paint, 0x123456u);
    EXPECT_TRUE(profile == before);
    // A ripple background edit writes only backColor; the foreground colour keeps its white
    // default.
    EXPECT_TRUE(storeCurrentColor(profile, E::RIPPLE, true, E::NONE, 0x654321, paint));
    EXPECT_EQ(profile.baseLayer.rippleParams.backColor, 0x654321u);
    EXPECT_EQ(profile.baseLayer.rippleParams.color, COLOR_WHITE);
    // OFF has no colour target, so the store is refused.
    EXPECT_FALSE(storeCurrentColor(profile, E::OFF, false, E::NONE, 1, paint));
}

TEST(CurrentColor, ValueTexts) {
    // Red first, whatever order the stored value keeps its bytes in.
    const std::pair<Color, std::u16string> hex[] = {{0x000000FF, u"#FF0000"},
                                                    {0x0000FF00, u"#00FF00"},
                                                    {0x00FF0000, u"#0000FF"},
                                                    {makeColor(0x12, 0xAB, 0x0C), u"#12AB0C"},
                                                    {0xFF000000, u"#000000"}};
    for (const auto& [color, text] : hex) {
        EXPECT_EQ(hexText(color), text) << std::hex << color;
    }
    EXPECT_EQ(channelText(7), u"7");
    struct Row {
        std::u16string text;
        int value;
    };
    // channelValue skips leading spaces, reads digits up to the first non-digit and keeps the low
    // eight bits. So 256 gives 0, 300 gives 300 - 256 = 44 and -1 gives 255, while empty or
    // non-numeric text gives 0.
    const Row rows[] = {{u"", 0},     {u"0", 0},     {u"255", 255}, {u"256", 0},
                        {u"300", 44}, {u" 12x", 12}, {u"-1", 255},  {u"abc", 0}};
    for (const Row& row : rows) {
        EXPECT_EQ(channelValue(row.text), row.value)
            << std::string(row.text.begin(), row.text.end());
    }
    // The empty green text reads as 0, so the colour still forms from the other two channels.
    EXPECT_EQ(colorFromTexts(u"255", u"", u"16"), makeColor(255, 0, 16));
}

TEST(CurrentColor, SlidersReplaceOneChannel) {
    const Color c = makeColor(10, 20, 30);
    // Slider ids 1000, 1001 and 1002 replace red, green and blue. Any other id, such as 1004,
    // leaves the colour as it was.
    EXPECT_EQ(withSliderChannel(c, 1000, 99), makeColor(99, 20, 30));
    EXPECT_EQ(withSliderChannel(c, 1001, 99), makeColor(10, 99, 30));
    EXPECT_EQ(withSliderChannel(c, 1002, 99), makeColor(10, 20, 99));
    EXPECT_EQ(withSliderChannel(c, 1004, 99), c);
}

} // namespace
} // namespace lumetta
