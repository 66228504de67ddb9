/*
 * Tests the free functions that edit a layer's effect list and derive page state from it. They
 * cover adding, moving, deleting and batch-inserting entries, the enabled buttons, matching a menu
 * against the record, colour swatches and profile labels. Each check builds a record with
 * layerWithList and compares listText, the entries joined by commas, so a refused edit must leave
 * the text exactly as it was.
 */
#include "lighting/pages/ModeList.h"

#include "lighting/ListText.h"
#include "lighting/model/ProfileRecord.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumetta {
namespace {

using E = EffectCode;
using testing::layerWithList;
using testing::listText;

// Position 0 puts the code first, -1 appends it even after OFF, and 1 lands before index 1.
// Duplicates and NONE are refused, as is any code added to the eleven-entry list.
TEST(ModeList, Add) {
    struct Row {
        LayerRecord layer;
        EffectCode code;
        int position;
        bool added;
        std::string after;
    };
    const Row rows[] = {
        {layerWithList({E::OFF}), E::STATIC, 0, true, "STATIC,OFF"},
        {layerWithList({E::OFF}), E::STATIC, -1, true, "OFF,STATIC"},
        {layerWithList({E::STATIC, E::OFF}), E::BREATH, 1, true, "STATIC,BREATH,OFF"},
        {layerWithList({E::STATIC, E::OFF}), E::STATIC, 0, false, "STATIC,OFF"},
        {layerWithList({E::STATIC, E::OFF}), E::NONE, 0, false, "STATIC,OFF"},
        {layerWithList({E::STATIC, E::BREATH, E::COLOR_WAVE, E::GAME_SNAKE, E::RAIN_DROP,
                        E::SINGLE_KEY, E::RIPPLE, E::AURORA_MODE, E::COLOR_CYCLE, E::MULTILAYER,
                        E::OFF}),
         E::CROSS_LINE, 0, false,
         "STATIC,BREATH,COLOR_WAVE,GAME_SNAKE,RAIN_DROP,SINGLE_KEY,RIPPLE,AURORA_MODE,"
         "COLOR_CYCLE,MULTILAYER,OFF"},
    };
    // Each row is copied because addMode edits the layer, and the table is const.
    for (Row row : rows) {
        EXPECT_EQ(addMode(row.layer, row.code, row.position), row.added) << row.after;
        EXPECT_EQ(listText(row.layer), row.after);
    }
}

// Every row starts from STATIC,BREATH,RIPPLE,OFF. A result of -1 means the list stayed as it was;
// any other result is the index to select next.
TEST(ModeList, UpDownDelete) {
    enum Op { UP, DOWN, DEL };
    struct Row {
        Op op;
        int selected;
        int result;
        std::string after;
    };
    // UP at 2 swaps BREATH and RIPPLE and returns 1, where RIPPLE now sits. DEL at 1 returns 1, so
    // the selection stays on the slot RIPPLE moved into.
    const Row rows[] = {
        {UP, 0, -1, "STATIC,BREATH,RIPPLE,OFF"},
        {UP, 2, 1, "STATIC,RIPPLE,BREATH,OFF"},
        {DOWN, 0, 1, "BREATH,STATIC,RIPPLE,OFF"},
        {DOWN, 2, -1, "STATIC,BREATH,RIPPLE,OFF"}, // the item before OFF stays
        {DOWN, 3, -1, "STATIC,BREATH,RIPPLE,OFF"},
        {DEL, 3, -1, "STATIC,BREATH,RIPPLE,OFF"}, // OFF cannot go
        {DEL, 1, 1, "STATIC,RIPPLE,OFF"},
        {DEL, 0, 0, "BREATH,RIPPLE,OFF"},
        {DEL, 7, -1, "STATIC,BREATH,RIPPLE,OFF"},
    };
    for (const Row& row : rows) {
        LayerRecord layer = layerWithList({E::STATIC, E::BREATH, E::RIPPLE, E::OFF});
        const int result = row.op == UP     ? moveModeUp(layer, row.selected)
                           : row.op == DOWN ? moveModeDown(layer, row.selected)
                                            : deleteMode(layer, row.selected);
        EXPECT_EQ(result, row.result) << row.after;
        EXPECT_EQ(listText(layer), row.after);
        // No operation may spill into slot 10; it stays NONE.
        EXPECT_EQ(layer.effectList[10], E::NONE);
    }

    // A one-entry list refuses deletion.
    LayerRecord only = layerWithList({E::STATIC});
    EXPECT_EQ(deleteMode(only, 0), -1);
    EXPECT_EQ(listText(only), "STATIC");
    // Deleting the last item of a list without OFF selects the new last item.
    LayerRecord noOff = layerWithList({E::STATIC, E::BREATH});
    EXPECT_EQ(deleteMode(noOff, 1), 0);
}

// Inserting after selection 1 puts the three codes at 2..4 and returns 4, the last inserted index.
// Selecting OFF at 4 inserts before it, ending at 6. Selecting -1 appends after OFF, ending at 7.
TEST(ModeList, InsertChoicesAfterTheSelection) {
    const std::vector<EffectCode> three = {E::RIPPLE, E::AURORA_MODE, E::COLOR_CYCLE};
    struct Row {
        int selected;
        int result;
        std::string after;
    };
    const Row rows[] = {
        {1, 4, "STATIC,BREATH,RIPPLE,AURORA_MODE,COLOR_CYCLE,COLOR_WAVE,GAME_SNAKE,OFF"},
        {4, 6, "STATIC,BREATH,COLOR_WAVE,GAME_SNAKE,RIPPLE,AURORA_MODE,COLOR_CYCLE,OFF"},
        {-1, 7, "STATIC,BREATH,COLOR_WAVE,GAME_SNAKE,OFF,RIPPLE,AURORA_MODE,COLOR_CYCLE"},
    };
    for (const Row& row : rows) {
        LayerRecord layer =
            layerWithList({E::STATIC, E::BREATH, E::COLOR_WAVE, E::GAME_SNAKE, E::OFF});
        EXPECT_EQ(insertModes(layer, row.selected, three), row.result) << row.selected;
        EXPECT_EQ(listText(layer), row.after);
    }
    LayerRecord layer = layerWithList({E::STATIC, E::OFF});
    const std::vector<EffectCode> duplicate = {E::STATIC};
    // A choice already in the list makes the whole insert fail with -1.
    EXPECT_EQ(insertModes(layer, 0, duplicate), -1);
}

// Ten entries still allow adding; writing OFF into slot 10 lists every effect and disables it.
TEST(ModeList, AddEnabledUntilEveryEffectIsListed) {
    LayerRecord layer =
        layerWithList({E::STATIC, E::BREATH, E::COLOR_WAVE, E::GAME_SNAKE, E::RAIN_DROP,
                       E::SINGLE_KEY, E::RIPPLE, E::AURORA_MODE, E::COLOR_CYCLE, E::MULTILAYER});
    EXPECT_TRUE(canAddMode(layer));
    layer.effectList[10] = E::OFF;
    EXPECT_FALSE(canAddMode(layer));
}

TEST(ModeList, Buttons) {
    const LayerRecord layer = layerWithList({E::STATIC, E::BREATH, E::OFF});
    struct Row {
        EffectCode shown;
        int selected;
        ModeButtons buttons;
    };
    // A shown OFF turns every button off, whatever the selection. Otherwise, only the item just
    // before OFF loses the second button; CUSTOMIZE and a missing selection keep all three.
    const Row rows[] = {
        {E::STATIC, 0, {true, true, true}},  {E::BREATH, 1, {true, false, true}}, // OFF follows
        {E::OFF, 2, {false, false, false}},  {E::OFF, 0, {false, false, false}},
        {E::STATIC, -1, {true, true, true}}, {E::CUSTOMIZE, 2, {true, true, true}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(modeButtons(layer, row.shown, row.selected), row.buttons)
            << toInt(row.shown) << " " << row.selected;
    }
}

} // namespace
} // namespace lumetta

namespace lumetta {
namespace {

// Both length and order must match the record.
TEST(ModeList, MenuMatchesTheRecord) {
    const LayerRecord layer = testing::layerWithList({E::STATIC, E::OFF});
    const std::vector<EffectCode> same = {E::STATIC, E::OFF};
    const std::vector<EffectCode> shorter = {E::STATIC};
    const std::vector<EffectCode> other = {E::OFF, E::STATIC};
    EXPECT_TRUE(modeListMatches(layer, same));
    EXPECT_FALSE(modeListMatches(layer, shorter));
    EXPECT_FALSE(modeListMatches(layer, other));
}

// RIPPLE and STATIC take their colour from their own params, and only RIPPLE's randomColor sets
// the third field. Effects without such params give an empty swatch.
TEST(ModeList, SwatchesAndProfileLabel) {
    LayerRecord layer = testing::layerWithList({});
    layer.rippleParams.color = 0x112233;
    layer.rippleParams.randomColor = 1;
    layer.staticParams.color = 0x445566;
    EXPECT_EQ(modeSwatch(layer, E::RIPPLE), (ModeSwatch{true, 0x112233, true}));
    EXPECT_EQ(modeSwatch(layer, E::STATIC), (ModeSwatch{true, 0x445566, false}));
    EXPECT_EQ(modeSwatch(layer, E::COLOR_CYCLE), ModeSwatch{});
    EXPECT_EQ(modeSwatch(layer, E::MULTILAYER), ModeSwatch{});

    // An all-zero name falls back to the prefix plus the index plus one, so index 2 reads "Profile
    // 3". A set name is shown as is.
    char16_t name[PROFILE_NAME_UNITS] = {};
    EXPECT_EQ(profileLabel(name, 2, u"Profile "), u"Profile 3");
    name[0] = u'W';
    name[1] = u'k';
    EXPECT_EQ(profileLabel(name, 2, u"Profile "), u"Wk");
}

} // namespace
} // namespace lumetta
