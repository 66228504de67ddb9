/*
 * Tests the table of effect page shapes and the pure functions behind each page's controls.
 * effectPageShape looks up a page by index, and effectPageShapeFor maps an effect code back to
 * that same entry. pageCommand and pageSlider change a LayerRecord and report whether they changed
 * anything. pageView reads the state the page's buttons and sliders should show. No window is
 * involved, so these rules can be checked without a display.
 */
#include "lighting/pages/EffectPageShape.h"

#include "lighting/model/LayerDefaults.h"

#include <gtest/gtest.h>

namespace lumetta {
namespace {

using P = EffectPage;
using C = PageCommand;

// Each test starts from resetLayer defaults. Expectations such as a snake speed of 3 and a percent
// of 4 come from those defaults.
LayerRecord freshLayer() {
    LayerRecord layer{};
    resetLayer(layer);
    return layer;
}

TEST(EffectPages, EveryPageEditsItsEffectsBlock) {
    for (int i = 0; i < EFFECT_PAGE_COUNT; ++i) {
        const EffectPageShape& shape = effectPageShape(static_cast<EffectPage>(i));
        EXPECT_EQ(effectPageShapeFor(shape.effect), &shape);
        // A page's multilayer section name is its section name with "Multi_" in front.
        EXPECT_EQ(shape.multiSection, u"Multi_" + std::u16string(shape.section));
    }
    // Effects that have no page, such as CROSS_LINE and CUSTOMIZE, give nullptr.
    EXPECT_EQ(effectPageShapeFor(EffectCode::CROSS_LINE), nullptr);
    EXPECT_EQ(effectPageShapeFor(EffectCode::CUSTOMIZE), nullptr);
}

TEST(EffectPages, Commands) {
    struct Row {
        const char* what;
        EffectPage page;
        PageCommand command;
        int index;
        bool changed;
        bool editsBackground;
    };
    // For the colour pair, index 1 selects random and 0 selects custom. Snake accepts only
    // directions 0 and 1. The static page has no pair to change, and breathing and colour cycling
    // take no swatch or pair commands. Only the background swatch sets editsBackground.
    const Row rows[] = {
        {"snake random", P::SNAKE, C::COLOR_PAIR, 1, true, false},
        {"snake custom", P::SNAKE, C::COLOR_PAIR, 0, true, false},
        {"raindrop background swatch", P::RAINDROP, C::BACK_SWATCH, 0, true, true},
        {"raindrop foreground swatch", P::RAINDROP, C::FORE_SWATCH, 0, true, false},
        {"wave direction 3", P::WAVE, C::DIRECTION, 3, true, false},
        {"snake direction 1", P::SNAKE, C::DIRECTION, 1, true, false},
        {"snake has two directions", P::SNAKE, C::DIRECTION, 2, false, false},
        {"ripple direction", P::RIPPLE, C::DIRECTION, 1, false, false},
        {"aurora direction", P::AURORA, C::DIRECTION, 0, false, false},
        {"static custom colour", P::STATIC, C::COLOR_PAIR, 0, false, false},
        {"breathing has no swatches", P::BREATHING, C::BACK_SWATCH, 0, false, false},
        {"cycling has no pair", P::COLOR_CYCLING, C::COLOR_PAIR, 1, false, false},
    };
    for (const Row& row : rows) {
        LayerRecord layer = freshLayer();
        // 5 is neither 0 nor 1, so picking either pair button counts as a change.
        layer.snakeParams.randomColor = 5;
        const LayerRecord before = layer;
        bool editsBackground = false;
        EXPECT_EQ(pageCommand(layer, row.page, row.command, row.index, editsBackground),
                  row.changed)
            << row.what;
        EXPECT_EQ(editsBackground, row.editsBackground) << row.what;
        // A refused command must leave the whole record equal, not just report false.
        if (!row.changed) {
            EXPECT_EQ(layer, before) << row.what;
        }
    }
    LayerRecord layer = freshLayer();
    bool editsBackground = false;
    pageCommand(layer, P::SNAKE, C::COLOR_PAIR, 1, editsBackground);
    EXPECT_EQ(layer.snakeParams.randomColor, 1);
    pageCommand(layer, P::WAVE, C::DIRECTION, 3, editsBackground);
    EXPECT_EQ(layer.waveParams.direction, 3);
}

TEST(EffectPages, Sliders) {
    LayerRecord layer = freshLayer();
    EXPECT_TRUE(pageSlider(layer, P::RAINDROP, SLIDER_PERCENT_ID, 4));
    EXPECT_EQ(layer.raindropParams.percent, 4);
    EXPECT_TRUE(pageSlider(layer, P::RAINDROP, SLIDER_SPEED_ID, 0));
    EXPECT_EQ(layer.raindropParams.speed, 0);
    EXPECT_TRUE(pageSlider(layer, P::COLOR_CYCLING, SLIDER_SPEED_ID, 6));
    EXPECT_EQ(layer.colorCycleParams.speed, 6);
    // The 9 is stored as 4.
    EXPECT_TRUE(pageSlider(layer, P::COLOR_CYCLING, SLIDER_PERCENT_ID, 9)); // held to its range
    EXPECT_EQ(layer.colorCycleParams.percent, 4);

    const LayerRecord before = layer;
    EXPECT_FALSE(pageSlider(layer, P::BREATHING, SLIDER_PERCENT_ID, 1));
    EXPECT_FALSE(pageSlider(layer, P::STATIC, SLIDER_SPEED_ID, 1));
    // 1000 is not one of the page's slider ids.
    EXPECT_FALSE(pageSlider(layer, P::WAVE, 1000, 1));
    EXPECT_EQ(layer, before);
}

TEST(EffectPages, ViewFromTheBlock) {
    LayerRecord layer = freshLayer();
    layer.snakeParams.randomColor = 2; // neither button of the pair
    layer.snakeParams.direction = 1;
    layer.snakeParams.backColor = 0x123456;
    PageView view = pageView(layer, P::SNAKE, true);
    // A randomColor of 2 presses neither pair button, so pairPressed is -1.
    EXPECT_EQ(view.pairPressed, -1);
    EXPECT_EQ(view.directionPressed, 1);
    EXPECT_EQ(view.backColor, 0x123456u);
    EXPECT_TRUE(view.backPressed);
    EXPECT_FALSE(view.forePressed);
    EXPECT_EQ(view.speed, 3);

    view = pageView(layer, P::RIPPLE, false); // ripple defaults to random colours
    EXPECT_EQ(view.pairPressed, 1);
    // Ripple has no direction buttons, so nothing is shown pressed.
    EXPECT_EQ(view.directionPressed, -1);
    EXPECT_TRUE(view.forePressed);

    view = pageView(layer, P::STATIC, false);
    // The static page always shows its custom button pressed, with the white default colour.
    EXPECT_EQ(view.pairPressed, 0);
    EXPECT_EQ(view.color, COLOR_WHITE);

    view = pageView(layer, P::COLOR_CYCLING, false);
    EXPECT_EQ(view.percent, 4);
    // Colour cycling has no swatches, so neither swatch is shown pressed.
    EXPECT_FALSE(view.forePressed);
}

} // namespace
} // namespace lumetta
