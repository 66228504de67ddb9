/*
 * Tests the list of effects that makes up a multilayer layer, and the choices built from it. The
 * list is kept sorted by effect code with OFF last, and empty slots hold their place. Adding
 * refuses duplicates, NONE and a full list. Deleting unassigns the deleted layer's keys and
 * returns the layer to show next. newEffectChoices and NewEffectChecks offer and collect new
 * effects, and refreshLayerMenu rebuilds a menu only when the list changed. layerWithList and
 * listText build and print lists, with "-" for NONE and "?" for 255.
 */
#include "lighting/pages/LayerList.h"
#include "lighting/pages/NewEffectChoices.h"

#include "lighting/ListText.h"
#include "lighting/model/LayerDefaults.h"

#include <gtest/gtest.h>

namespace lumetta {
namespace {

using E = EffectCode;
using testing::layerWithList;
using testing::listText;

TEST(LayerList, SortKeepsHolesAndSortsByCode) {
    struct Row {
        LayerRecord layer;
        std::string sorted;
    };
    const Row rows[] = {
        {layerWithList({E::OFF, E::RIPPLE, E::BREATH}), "BREATH,RIPPLE,OFF"},
        {layerWithList({E::STATIC, E::OFF}), "STATIC,OFF"},
        // An empty slot is no candidate: entries behind it are sorted among themselves.
        {layerWithList({E::RIPPLE, E::NONE, E::BREATH, E::STATIC}), "STATIC,-,BREATH,RIPPLE"},
        // 255 is an empty slot too, not the smallest code.
        {layerWithList({E::BREATH, E(255), E::STATIC}), "STATIC,?,BREATH"},
        {layerWithList({}), ""},
    };
    // Each Row is copied so the sort works on its own record.
    for (Row row : rows) {
        sortLayerList(row.layer);
        EXPECT_EQ(listText(row.layer), row.sorted);
    }
}

TEST(LayerList, AddingKeepsTheListSortedAndOffListed) {
    ProfileRecord profile{};
    resetProfile(profile);
    LayerRecord& multi = profile.multiLayer;
    // A fresh multilayer list holds only OFF, and shownLayers leaves OFF out.
    EXPECT_TRUE(shownLayers(multi).empty()); // a fresh [OFF] shows no layer

    // New layers are put in code order ahead of OFF, not after it.
    EXPECT_TRUE(addLayer(multi, E::RIPPLE));
    EXPECT_TRUE(addLayer(multi, E::BREATH));
    EXPECT_EQ(listText(multi), "BREATH,RIPPLE,OFF");
    EXPECT_EQ(shownLayers(multi), (std::vector<EffectCode>{E::BREATH, E::RIPPLE}));

    // A duplicate or NONE is refused and leaves the list unchanged.
    EXPECT_FALSE(addLayer(multi, E::BREATH));
    EXPECT_FALSE(addLayer(multi, E::NONE));
    EXPECT_EQ(listText(multi), "BREATH,RIPPLE,OFF");

    LayerRecord full =
        layerWithList({E::STATIC, E::COLOR_WAVE, E::CROSS_LINE, E::SINGLE_KEY, E::STAR_EFFECT,
                       E::RAIN_DROP, E::COLOR_CYCLE, E::BREATH, E::RIPPLE, E::GAME_SNAKE, E::OFF});
    // The list has ten effects and OFF, so nothing more fits, and OFF stays in slot 10.
    EXPECT_FALSE(addLayer(full, E::AURORA_MODE));
    EXPECT_EQ(full.effectList[10], E::OFF);
}

TEST(LayerList, AddEnabledUntilEveryLayerAndOff) {
    LayerRecord nine =
        layerWithList({E::STATIC, E::BREATH, E::COLOR_WAVE, E::GAME_SNAKE, E::RAIN_DROP,
                       E::SINGLE_KEY, E::RIPPLE, E::AURORA_MODE, E::COLOR_CYCLE});
    // Nine effects without OFF still leave room; putting OFF in slot 9 fills the list.
    EXPECT_TRUE(canAddLayer(nine));
    nine.effectList[9] = E::OFF;
    EXPECT_FALSE(canAddLayer(nine));
}

TEST(LayerList, DeletingUnassignsItsKeys) {
    LayerRecord multi = layerWithList({E::STATIC, E::BREATH, E::RIPPLE, E::OFF});
    setKeyEffectCode(multi, 0, E::BREATH);
    setKeyEffectCode(multi, 5, E::BREATH);
    setKeyEffectCode(multi, 6, E::RIPPLE);
    // Key 111 shows that unassigning covers keys far past the first few.
    setKeyEffectCode(multi, 111, E::BREATH);

    // Deleting returns the layer after the deleted one. Its keys go back to 0, while keys on other
    // layers keep theirs.
    EXPECT_EQ(deleteLayer(multi, E::BREATH), E::RIPPLE);
    EXPECT_EQ(listText(multi), "STATIC,RIPPLE,OFF");
    EXPECT_EQ(multi.keyEffect[0], 0);
    EXPECT_EQ(multi.keyEffect[5], 0);
    EXPECT_EQ(multi.keyEffect[111], 0);
    EXPECT_EQ(keyEffectCode(multi, 6), E::RIPPLE);

    EXPECT_EQ(deleteLayer(multi, E::RIPPLE), E::STATIC); // the last one: the one before
    // OFF cannot be deleted; it is returned and stays in the list.
    EXPECT_EQ(deleteLayer(multi, E::OFF), E::OFF);
    // STATIC is the last real layer, so nothing is left to show and NONE comes back.
    EXPECT_EQ(deleteLayer(multi, E::STATIC), E::NONE);
    EXPECT_EQ(listText(multi), "OFF");
}

TEST(NewEffectChoices, OffersWhatTheListLacks) {
    using V = std::vector<EffectCode>;
    const LayerRecord fresh = layerWithList({E::OFF});
    const LayerRecord some = layerWithList({E::STATIC, E::RIPPLE, E::MULTILAYER, E::OFF});
    struct Row {
        const LayerRecord* layer;
        bool layerMode;
        V offered;
    };
    // In layer mode MULTILAYER is not offered. Effects already in the list, including MULTILAYER,
    // are left out. With no layer, OFF is offered as well.
    const Row rows[] = {
        {&fresh,
         false,
         {E::STATIC, E::BREATH, E::COLOR_WAVE, E::GAME_SNAKE, E::RAIN_DROP, E::SINGLE_KEY,
          E::RIPPLE, E::AURORA_MODE, E::COLOR_CYCLE, E::MULTILAYER}},
        {&fresh,
         true,
         {E::STATIC, E::BREATH, E::COLOR_WAVE, E::GAME_SNAKE, E::RAIN_DROP, E::SINGLE_KEY,
          E::RIPPLE, E::AURORA_MODE, E::COLOR_CYCLE}},
        {&some,
         false,
         {E::BREATH, E::COLOR_WAVE, E::GAME_SNAKE, E::RAIN_DROP, E::SINGLE_KEY, E::AURORA_MODE,
          E::COLOR_CYCLE}},
        {nullptr,
         false,
         {E::STATIC, E::BREATH, E::COLOR_WAVE, E::GAME_SNAKE, E::RAIN_DROP, E::SINGLE_KEY,
          E::RIPPLE, E::AURORA_MODE, E::COLOR_CYCLE, E::MULTILAYER, E::OFF}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(newEffectChoices(row.layer, row.layerMode), row.offered);
    }
}

TEST(NewEffectChoices, ClicksToggleAndConfirmAddsCheckedInOrder) {
    // click(index, code) toggles item index and records code as current, even when the index lies
    // past the items. chosen() lists the checked items in item order, not click order.
    NewEffectChecks checks({E::STATIC, E::BREATH, E::RIPPLE});
    EXPECT_EQ(checks.currentCode(), E::STATIC);
    checks.click(2, E::RIPPLE);
    checks.click(0, E::STATIC);
    checks.click(1, E::BREATH);
    checks.click(1, E::BREATH); // twice: unchecked again
    checks.click(9, E::OFF);    // past the items: nothing toggles
    EXPECT_EQ(checks.currentCode(), E::OFF);
    EXPECT_FALSE(checks.checked(1));
    EXPECT_EQ(checks.chosen(), (std::vector<EffectCode>{E::STATIC, E::RIPPLE}));

    NewEffectChecks none({E::STATIC});
    // No item starts checked.
    EXPECT_TRUE(none.chosen().empty());
}

} // namespace
} // namespace lumetta

namespace lumetta {
namespace {

// refreshLayerMenu returns true only when it rebuilt the menu.
TEST(LayerMenu, RebuildsOnlyWhenTheListChanged) {
    LayerRecord multi = layerWithList({E::OFF});
    LayerMenu menu;
    EXPECT_FALSE(refreshLayerMenu(multi, menu)); // [OFF] shows nothing, as the empty menu does
    EXPECT_EQ(menu.current(), E::NONE);

    addLayer(multi, E::RIPPLE);
    EXPECT_TRUE(refreshLayerMenu(multi, menu));
    EXPECT_EQ(menu.items, (std::vector<EffectCode>{E::RIPPLE}));
    EXPECT_EQ(menu.current(), E::RIPPLE);

    // The page appends a new layer at the end of its menu; the refresh puts it in order and
    // keeps the current layer.
    addLayer(multi, E::BREATH);
    menu.items.push_back(E::BREATH);
    // Index 0 of [RIPPLE, BREATH] is RIPPLE. After sorting, RIPPLE moves to index 1 and stays
    // current.
    menu.selected = 0;
    EXPECT_TRUE(refreshLayerMenu(multi, menu));
    EXPECT_EQ(menu.items, (std::vector<EffectCode>{E::BREATH, E::RIPPLE}));
    EXPECT_EQ(menu.current(), E::RIPPLE);
    EXPECT_FALSE(refreshLayerMenu(multi, menu));

    deleteLayer(multi, E::RIPPLE);
    EXPECT_TRUE(refreshLayerMenu(multi, menu));
    EXPECT_EQ(menu.current(), E::BREATH); // gone: the first
}

} // namespace
} // namespace lumetta
