/*
 * Tests the effect list and effect settings functions on a LayerRecord. effectAddPosition picks
 * where an effect goes from the selected index, and insertEffect puts it there or refuses it and
 * leaves the list as it was. settingsProblems gives a message for each setting an effect does not
 * take or that is out of range. applyEffectSettings writes only the given settings into the
 * effect's own block, and names map back to codes.
 */
#include "lighting/model/EffectList.h"
#include "lighting/model/EffectSettings.h"
#include "lighting/model/LayerDefaults.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumetta {
namespace {

using E = EffectCode;

LayerRecord layerWith(const std::vector<EffectCode>& list) {
    // Slots past the given list stay NONE from value-initialisation.
    LayerRecord layer{};
    for (std::size_t i = 0; i < list.size(); ++i) {
        layer.effectList[i] = list[i];
    }
    return layer;
}

std::vector<EffectCode> listOf(const LayerRecord& layer) {
    // Every NONE slot is skipped wherever it is, so only the order of the entries is compared.
    std::vector<EffectCode> list;
    for (EffectCode code : layer.effectList) {
        if (code != E::NONE) {
            list.push_back(code);
        }
    }
    return list;
}

TEST(EffectList, AddsAfterTheSelectedItemOrBeforeTheLastAndRefusesWhatTheListCannotTake) {
    const std::vector<EffectCode> full = {
        E::STATIC, E::BREATH,      E::COLOR_WAVE,  E::GAME_SNAKE, E::RAIN_DROP, E::SINGLE_KEY,
        E::RIPPLE, E::AURORA_MODE, E::COLOR_CYCLE, E::MULTILAYER, E::OFF};
    const struct {
        std::vector<EffectCode> list;
        int selected;
        EffectCode code;
        bool added;
        std::vector<EffectCode> after;
    } rows[] = {
        {{E::OFF}, 0, E::STATIC, true, {E::STATIC, E::OFF}},
        {{E::COLOR_WAVE, E::BREATH, E::OFF},
         0,
         E::RIPPLE,
         true,
         {E::COLOR_WAVE, E::RIPPLE, E::BREATH, E::OFF}},
        {{E::COLOR_WAVE, E::BREATH, E::OFF},
         2,
         E::RIPPLE,
         true,
         {E::COLOR_WAVE, E::BREATH, E::RIPPLE, E::OFF}},
        {{E::COLOR_WAVE, E::BREATH}, -1, E::RIPPLE, true, {E::COLOR_WAVE, E::RIPPLE, E::BREATH}},
        {{}, -1, E::STATIC, true, {E::STATIC}},
        {{E::COLOR_WAVE, E::OFF}, 0, E::OFF, false, {E::COLOR_WAVE, E::OFF}},
        {{E::OFF}, 0, E::NONE, false, {E::OFF}},
        {full, 3, E::CROSS_LINE, false, full},
    };
    for (const auto& row : rows) {
        LayerRecord layer = layerWith(row.list);
        const int position = effectAddPosition(layer, row.selected);
        EXPECT_EQ(insertEffect(layer, row.code, position), row.added) << position;
        EXPECT_EQ(listOf(layer), row.after) << "selected " << row.selected;
        // On refusal the code's index must be whatever it was in the unchanged list.
        EXPECT_EQ(effectListIndex(layer, row.code),
                  row.added ? position : effectListIndex(layerWith(row.list), row.code));
    }
}

TEST(EffectSettings, EachEffectTakesOnlyItsOwnSettingsInRange) {
    EffectSettings color;
    color.color = 0x123456;
    EffectSettings background;
    background.background = 0;
    EffectSettings fast;
    // Speed 6 is the highest that passes; 7 gives "must be 0 to 6".
    fast.speed = 6;
    EffectSettings tooFast;
    tooFast.speed = 7;
    EffectSettings down;
    down.direction = 3;
    EffectSettings bright;
    bright.percent = 5;
    const struct {
        EffectCode code;
        // A reference to the local settings above; the rows do not copy them.
        const EffectSettings& settings;
        std::vector<std::string> problems;
    } rows[] = {
        {E::STATIC, color, {}},
        {E::STATIC, fast, {"--speed does not go with static"}},
        {E::BREATH, background, {"--background does not go with breathing"}},
        {E::RIPPLE, background, {}},
        {E::RIPPLE, tooFast, {"--speed must be 0 to 6"}},
        {E::COLOR_WAVE, down, {}},
        {E::GAME_SNAKE, down, {"--direction must be 0 to 1"}},
        {E::COLOR_CYCLE, color, {"--color does not go with color-cycle"}},
        {E::COLOR_CYCLE, bright, {"--percent must be 0 to 4"}},
        {E::OFF, fast, {"--speed does not go with off"}},
        {E::MULTILAYER, color, {"--color does not go with multilayer"}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(settingsProblems(row.code, row.settings), row.problems) << effectName(row.code);
    }
}

TEST(EffectSettings, GivenSettingsReachTheEffectsBlockAndTheRestStays) {
    LayerRecord layer{};
    // resetLayer gives the defaults checked below: snake speed 3, black snake background, white
    // wave colour.
    resetLayer(layer);
    EffectSettings settings;
    settings.color = makeColor(1, 2, 3);
    settings.random = true;
    settings.direction = 1;
    applyEffectSettings(layer, E::GAME_SNAKE, settings);
    EXPECT_EQ(layer.snakeParams.color, makeColor(1, 2, 3));
    EXPECT_EQ(layer.snakeParams.randomColor, 1);
    EXPECT_EQ(layer.snakeParams.direction, 1);
    EXPECT_EQ(layer.snakeParams.speed, 3) << "not given: the default stays";
    EXPECT_EQ(layer.snakeParams.backColor, COLOR_BLACK);
    EXPECT_EQ(layer.waveParams.color, COLOR_WHITE) << "other blocks untouched";
    // Every named effect must map back to its own code by name.
    for (const NamedEffect& effect : namedEffects()) {
        EXPECT_EQ(effectNamed(effect.name), effect.code);
    }
    // "customize" must find no effect, so the lookup comes back false.
    EXPECT_FALSE(effectNamed("customize")) << "the list never holds the customization";
}

} // namespace
} // namespace lumetta
