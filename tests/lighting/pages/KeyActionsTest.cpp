/*
 * Tests what key clicks and rubber-band selections do to a profile. Each Fixture resets the
 * profile with an eight-key map whose last key has no LED. Its PaintContext sets the shown effect,
 * the chosen multilayer layer and the paint colour, and the memory can be switched. Under
 * Customize a left click paints, a right click blackens and a middle click picks up a key's
 * colour. Under multilayer, clicks assign keys to the chosen layer or unassign them. showSelection
 * fills a preview table and pending layer codes, and applySelection then commits the band using
 * that same state.
 */
#include "lighting/pages/KeyActions.h"
#include "lighting/pages/SelectionPaint.h"

#include "device/channel/ScriptedCatalogue.h"
#include "lighting/RequestNames.h"
#include "lighting/model/CustomPreset.h"
#include "lighting/model/LayerDefaults.h"

#include <gtest/gtest.h>

namespace lumetta {
namespace {

using E = EffectCode;

KeyMap eightKeys() {
    KeyMap map;
    map.keyCount = 8;
    // The keys sit in row 1 at columns 1 to 8, and key 7 has no LED.
    const std::uint8_t leds[] = {0x0A, 0x05, 0x0C, 0x0D, 0x20, 0x21, 0x22, NO_LED};
    for (int key = 0; key < 8; ++key) {
        map.keyLed[key] = leds[key];
        map.keyRow[key] = 1;
        map.keyColumn[key] = static_cast<std::uint8_t>(key + 1);
    }
    return map;
}

struct Fixture {
    KeyMap map = eightKeys();
    ProfileRecord profile{};
    PaintContext context;
    Fixture(E shown, E layer = E::NONE) {
        // Resetting with the map fills custom memory 1 with the WASD preset, which the first test
        // asserts.
        resetProfile(profile, map);
        context.shown = shown;
        context.layer = layer;
        context.paintColor = makeColor(1, 2, 3);
    }
    // Base-layer custom1 is the memory that clicks use unless context.memory says otherwise.
    CustomParams& memory() { return profile.baseLayer.custom1; }
};

TEST(KeyActions, ClicksUnderCustomize) {
    Fixture f(E::CUSTOMIZE);
    ASSERT_EQ(f.memory().presetKind, PresetKind::WASD);
    const Color wasdRed = f.memory().keyColor[0];

    // A middle click under Customize returns the key's stored colour.
    EXPECT_EQ(middleClickKey(f.profile, f.context, 0), wasdRed); // picks up, changes nothing
    EXPECT_EQ(f.memory().presetKind, PresetKind::WASD);

    EXPECT_TRUE(leftClickKey(f.profile, f.context, 4));
    EXPECT_EQ(f.memory().presetKind, PresetKind::CUSTOM);
    EXPECT_EQ(f.memory().keyColor[4], makeColor(1, 2, 3));
    EXPECT_EQ(f.memory().keyLit[4], 1);

    // A right click stores black but keeps the key lit.
    rightClickKey(f.profile, f.context, 0);
    EXPECT_EQ(f.memory().keyColor[0], 0u);
    EXPECT_EQ(f.memory().keyLit[0], 1); // black, but lit

    // Switching to MEMORY2 sends the paint to custom2, and custom1 keeps its WASD colour.
    f.context.memory = CustomMemory::MEMORY2;
    leftClickKey(f.profile, f.context, 5);
    EXPECT_EQ(f.profile.baseLayer.custom2.keyColor[5], makeColor(1, 2, 3));
    EXPECT_NE(f.memory().keyColor[5], makeColor(1, 2, 3));
}

TEST(KeyActions, ClicksUnderMultiLayer) {
    Fixture f(E::MULTILAYER, E::STATIC);
    LayerRecord& multi = f.profile.multiLayer;
    // With STATIC chosen, a left click assigns key 2 to that layer and leaves the multilayer
    // custom memory as it was.
    leftClickKey(f.profile, f.context, 2);
    EXPECT_EQ(keyEffectCode(multi, 2), E::STATIC);
    EXPECT_EQ(multi.custom1, f.profile.baseLayer.custom1); // untouched

    f.context.layer = E::CUSTOMIZE;
    // Key 3 starts unlit, so the Customize layer click must both colour it and light it.
    multi.custom1.keyLit[3] = 0;
    leftClickKey(f.profile, f.context, 3);
    EXPECT_EQ(keyEffectCode(multi, 3), E::CUSTOMIZE);
    EXPECT_EQ(multi.custom1.keyColor[3], makeColor(1, 2, 3));
    EXPECT_EQ(multi.custom1.keyLit[3], 1);

    rightClickKey(f.profile, f.context, 2);
    // A right click stores 0, which unassigns the key, and a middle click under multilayer returns
    // no colour.
    EXPECT_EQ(multi.keyEffect[2], 0);
    EXPECT_FALSE(middleClickKey(f.profile, f.context, 3).has_value());

    Fixture status(E::SYSTEM_STATUS);
    const ProfileRecord before = status.profile;
    // Clicks under SYSTEM_STATUS are refused, and the profile stays equal to its copy.
    EXPECT_FALSE(leftClickKey(status.profile, status.context, 1));
    EXPECT_TRUE(status.profile == before);
}

TEST(KeyActions, PresetChoice) {
    Fixture f(E::CUSTOMIZE);
    CustomParams& memory = f.memory();
    memory.keyColor[0] = 0x777777;
    memory.keyLit[6] = 0;
    // Choosing CUSTOM keeps the painted colours. Choosing ARROWS refills the memory exactly as
    // fillCustomPreset does, which relights key 6.
    applyPresetChoice(memory, PresetKind::CUSTOM);
    EXPECT_EQ(memory.keyColor[0], 0x777777u); // the custom set keeps its colours

    applyPresetChoice(memory, PresetKind::ARROWS);
    CustomParams expected = memory;
    expected.presetKind = PresetKind::ARROWS;
    fillCustomPreset(expected);
    EXPECT_EQ(memory, expected);
    EXPECT_EQ(memory.keyLit[6], 1);
}

// The keys 0..2 lie under the band.
KeyFlags firstThree() {
    KeyFlags covered{};
    covered[0] = covered[1] = covered[2] = true;
    return covered;
}

TEST(SelectionPaint, AllowedUnderCustomizeAndALayer) {
    // A selection is allowed under Customize, or under multilayer once a layer is chosen.
    EXPECT_TRUE(selectionAllowed(E::CUSTOMIZE, E::NONE));
    EXPECT_TRUE(selectionAllowed(E::MULTILAYER, E::BREATH));
    EXPECT_FALSE(selectionAllowed(E::MULTILAYER, E::NONE));
    EXPECT_FALSE(selectionAllowed(E::STATIC, E::NONE));
}

TEST(SelectionPaint, CustomizeBands) {
    for (const SelectionMode mode : {SelectionMode::PAINT, SelectionMode::CLEAR}) {
        Fixture f(E::CUSTOMIZE);
        // Key 1 is unlit beforehand, yet the preview inside the band shows it lit.
        f.memory().keyLit[1] = 0;
        KeyShowTable keys{};
        PendingLayers pending{};
        const KeyFlags covered = firstThree();
        showSelection(f.profile, f.context, mode, covered, keys, pending, f.map);
        const Color inside = mode == SelectionMode::PAINT ? makeColor(1, 2, 3) : 0;
        EXPECT_EQ(keys[1], (KeyShow{inside, true, false}));
        // Key 3 lies outside the band, so the preview shows its stored colour.
        EXPECT_EQ(keys[3], (KeyShow{f.memory().keyColor[3], true, false}));

        testing::ScriptedCatalogue keyboard;
        applySelection(keyboard, f.profile, f.context, mode, covered, keys, pending, f.map);
        EXPECT_EQ(f.memory().presetKind, PresetKind::CUSTOM);
        for (int key = 0; key < 3; ++key) {
            EXPECT_EQ(f.memory().keyColor[key], inside) << key;
            EXPECT_EQ(f.memory().keyLit[key], 1) << key; // cleared keys stay lit
        }
        // Under Customize the commit sends exactly two requests to the keyboard, in this order.
        EXPECT_EQ(testing::requestNames(keyboard.requests),
                  (std::vector<std::string>{"memory 0", "colors x8"}));
    }
}

TEST(SelectionPaint, MultiLayerBands) {
    Fixture f(E::MULTILAYER, E::STATIC);
    LayerRecord& multi = f.profile.multiLayer;
    multi.staticParams.color = makeColor(50, 60, 70);
    setKeyEffectCode(multi, 1, E::BREATH);
    setKeyEffectCode(multi, 4, E::STATIC);
    setKeyEffectCode(multi, 5, E::BREATH);
    const KeyFlags covered = firstThree();
    testing::ScriptedCatalogue keyboard;

    KeyShowTable keys{};
    PendingLayers pending{};
    showSelection(f.profile, f.context, SelectionMode::PAINT, covered, keys, pending, f.map);
    // The preview shows keys on the chosen layer in that layer's colour. Key 4 is already STATIC
    // and shows lit, while key 5 is on BREATH and shows unlit.
    EXPECT_EQ(keys[0], (KeyShow{makeColor(50, 60, 70), true, false}));
    EXPECT_TRUE(keys[4].lit);
    EXPECT_FALSE(keys[5].lit);
    applySelection(keyboard, f.profile, f.context, SelectionMode::PAINT, covered, keys, pending,
                   f.map);
    // A paint band puts keys 0 to 2 on STATIC, including key 1 that was on BREATH. Keys outside
    // the band keep their layer, or stay unassigned in the case of key 6.
    for (int key : {0, 1, 2, 4}) {
        EXPECT_EQ(keyEffectCode(multi, key), E::STATIC) << key;
    }
    EXPECT_EQ(keyEffectCode(multi, 5), E::BREATH);
    EXPECT_EQ(keyEffectCode(multi, 6), E::NONE);

    // A clear band on another layer unassigns what it covers, whatever layer those keys had.
    setKeyEffectCode(multi, 1, E::BREATH);
    showSelection(f.profile, f.context, SelectionMode::CLEAR, covered, keys, pending, f.map);
    EXPECT_FALSE(keys[0].lit);
    // Key 5 lies outside the band, and pending keeps its own layer code.
    EXPECT_EQ(pending[5], toInt(E::BREATH));
    applySelection(keyboard, f.profile, f.context, SelectionMode::CLEAR, covered, keys, pending,
                   f.map);
    for (int key : {0, 1, 2}) {
        EXPECT_EQ(multi.keyEffect[key], 0) << key;
    }
    EXPECT_EQ(keyEffectCode(multi, 4), E::STATIC);
    EXPECT_EQ(keyEffectCode(multi, 5), E::BREATH);
    EXPECT_TRUE(keyboard.requests.empty()); // the preview after the band sends the layer
}

TEST(SelectionPaint, CustomizeLayerTakesThePaintColour) {
    Fixture f(E::MULTILAYER, E::CUSTOMIZE);
    LayerRecord& multi = f.profile.multiLayer;
    // Key 1 starts unlit in the multilayer custom memory, and painting relights it.
    multi.custom1.keyLit[1] = 0;
    const KeyFlags covered = firstThree();
    KeyShowTable keys{};
    PendingLayers pending{};
    testing::ScriptedCatalogue keyboard;
    showSelection(f.profile, f.context, SelectionMode::PAINT, covered, keys, pending, f.map);
    applySelection(keyboard, f.profile, f.context, SelectionMode::PAINT, covered, keys, pending,
                   f.map);
    for (int key = 0; key < 3; ++key) {
        EXPECT_EQ(keyEffectCode(multi, key), E::CUSTOMIZE) << key;
        EXPECT_EQ(multi.custom1.keyColor[key], makeColor(1, 2, 3)) << key;
        EXPECT_EQ(multi.custom1.keyLit[key], 1) << key;
    }
    // Key 3 lies outside the band and stays unassigned.
    EXPECT_EQ(keyEffectCode(multi, 3), E::NONE);
}

} // namespace
} // namespace lumetta
