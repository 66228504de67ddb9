/*
 * Tests refreshPreview and previewSelect, which turn a profile and the page's view state into
 * requests sent to the keyboard. They also produce a PreviewOutcome telling the page which keys to
 * show, whether colour controls are enabled and whether the colour-cycle animation runs. Each test
 * builds a Fixture: a twelve-key map, a profile reset to its defaults for that map, a scripted
 * keyboard that records requests, a colour-cycle generator and the view. Requests are compared by
 * their names in sending order, and outcomes field by field, for single effects and for the
 * current layer of a multi-layer profile.
 */
#include "lighting/preview/LivePreview.h"

#include "device/channel/ScriptedCatalogue.h"
#include "lighting/RequestNames.h"
#include "lighting/model/LayerDefaults.h"
#include "lighting/preview/WaveGradient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumetta {
namespace {

using testing::requestNames;
using testing::ScriptedCatalogue;
using Names = std::vector<std::string>;

// A keyboard of twelve keys on LEDs 0..11, in columns 1..12 of one row.
KeyMap twelveKeys() {
    KeyMap map;
    map.keyCount = 12;
    for (int key = 0; key < 12; ++key) {
        map.keyLed[key] = static_cast<std::uint8_t>(key);
        map.keyRow[key] = 1;
        map.keyColumn[key] = static_cast<std::uint8_t>(key + 1);
    }
    return map;
}

// Members are initialised in declaration order, so the map exists before the constructor resets
// the profile for it; refresh hands every part to refreshPreview in one call.
struct Fixture {
    KeyMap map = twelveKeys();
    ProfileRecord profile{};
    ScriptedCatalogue keyboard;
    ColorCycleGenerator generator;
    PreviewView view;

    Fixture() { resetProfile(profile, map); }
    PreviewOutcome refresh() { return refreshPreview(keyboard, profile, view, generator, map); }
};

TEST(RefreshPreview, SendsTheShownEffect) {
    struct Row {
        EffectCode shown;
        Names sent;
    };
    // Effects with a parameter block send one entries request, then select the effect's code.
    // Customize sends memory slot 0 and eight colour chunks without a select, and OFF,
    // SYSTEM_STATUS and NONE send nothing on refresh.
    const Row rows[] = {
        {EffectCode::STATIC, {"entries 1", "select 0"}},
        {EffectCode::BREATH, {"entries 1", "select 2"}},
        {EffectCode::COLOR_CYCLE, {"entries 1", "select 1"}},
        {EffectCode::CROSS_LINE, {"entries 1", "select 10"}},
        {EffectCode::CUSTOMIZE, {"memory 0", "colors x8"}},
        // A fresh multi-layer assigns no key: only the (empty) map and its selection travel.
        {EffectCode::MULTILAYER, {"keymap x3", "select 225"}},
        {EffectCode::OFF, {}},
        {EffectCode::SYSTEM_STATUS, {}},
        {EffectCode::NONE, {}},
    };
    for (const Row& row : rows) {
        Fixture f;
        f.profile.shownEffect = row.shown;
        f.refresh();
        EXPECT_EQ(requestNames(f.keyboard.requests), row.sent) << toInt(row.shown);
    }
}

TEST(RefreshPreview, EntryCarriesTheBlockAndFourUnusedEntries) {
    Fixture f;
    f.profile.shownEffect = EffectCode::STATIC;
    f.profile.baseLayer.staticParams.color = makeColor(1, 2, 3);
    f.refresh();
    ASSERT_EQ(f.keyboard.requests.size(), 2u);
    const CommandReport& entries = f.keyboard.requests[0];
    EXPECT_EQ(entries.Data[0], 0); // STATIC
    EXPECT_EQ(entries.Data[6], 1); // red
    EXPECT_EQ(entries.Data[8], 3); // blue
    // Bytes 12..59 are 48 bytes of 0xFF, which for the four unused entries makes 12 bytes per
    // entry, so the shown block fills bytes 0..11.
    for (int byte = 12; byte < 60; ++byte) {
        EXPECT_EQ(entries.Data[byte], 0xFF) << "byte " << byte;
    }
}

TEST(RefreshPreview, ChoosingAnEffectSendsModeSelectionsAndEntries) {
    struct Row {
        EffectCode shown;
        Names sent;
    };
    // previewSelect runs first and sends a mode request followed by its own selection. The refresh
    // then adds what SendsTheShownEffect lists for the same effect, which for OFF is nothing after
    // select 254.
    const Row rows[] = {
        {EffectCode::STATIC, {"mode 1", "select 0", "entries 1", "select 0"}},
        {EffectCode::RIPPLE, {"mode 1", "select 6", "entries 1", "select 6"}},
        // The memory travels twice (selection and refresh); 176 is selected once.
        {EffectCode::CUSTOMIZE,
         {"mode 1", "memory 0", "colors x8", "select 176", "memory 0", "colors x8"}},
        {EffectCode::OFF, {"mode 1", "select 254"}},
    };
    for (const Row& row : rows) {
        Fixture f;
        f.profile.shownEffect = row.shown;
        previewSelect(f.keyboard, f.profile, f.view.memory, f.map);
        f.refresh();
        EXPECT_EQ(requestNames(f.keyboard.requests), row.sent) << toInt(row.shown);
    }
}

TEST(RefreshPreview, CustomizeSendsTheChosenMemoryIntoSlotZero) {
    // Both memories are uploaded into slot 0; only the source block differs, so key 0's colour
    // must come from the memory the view chooses.
    for (const CustomMemory memory : {CustomMemory::MEMORY1, CustomMemory::MEMORY2}) {
        Fixture f;
        f.profile.shownEffect = EffectCode::CUSTOMIZE;
        f.view.memory = memory;
        LayerRecord& base = f.profile.baseLayer;
        (memory == CustomMemory::MEMORY1 ? base.custom1 : base.custom2).keyColor[0] =
            makeColor(9, 8, 7);
        f.refresh();
        ASSERT_GE(f.keyboard.requests.size(), 2u);
        EXPECT_EQ(f.keyboard.requests[0].Data[0], 0); // memory slot 0 either way
        // The second request is the first colour chunk: its Index is 0 and its first three data
        // bytes are key 0's red, green and blue.
        const CommandReport& firstChunk = f.keyboard.requests[1];
        EXPECT_EQ(firstChunk.Index, 0);
        EXPECT_EQ((std::vector<int>{firstChunk.Data[0], firstChunk.Data[1], firstChunk.Data[2]}),
                  (std::vector<int>{9, 8, 7}));
    }
}

TEST(RefreshPreview, WithoutKeyboardSendsNothingButStillShows) {
    const EffectCode effects[] = {EffectCode::STATIC, EffectCode::CUSTOMIZE,
                                  EffectCode::COLOR_CYCLE, EffectCode::MULTILAYER,
                                  EffectCode::COLOR_WAVE};
    for (const EffectCode shown : effects) {
        Fixture f;
        f.keyboard.connected = false;
        f.profile.shownEffect = shown;
        // A second, connected fixture gives the outcome to compare against, so a missing keyboard
        // may change only what is sent, not what the page shows.
        Fixture connected;
        connected.profile.shownEffect = shown;
        // previewSelect runs on the disconnected keyboard too, so neither selecting nor refreshing
        // may send anything.
        previewSelect(f.keyboard, f.profile, f.view.memory, f.map);
        const PreviewOutcome out = f.refresh();
        const PreviewOutcome expected = connected.refresh();
        EXPECT_TRUE(f.keyboard.requests.empty()) << toInt(shown);
        EXPECT_EQ(out.keys, expected.keys) << toInt(shown);
        EXPECT_EQ(out.keysVisible, expected.keysVisible) << toInt(shown);
        EXPECT_EQ(out.colorCycle, expected.colorCycle) << toInt(shown);
    }
}

TEST(RefreshPreview, KeysAndColourControls) {
    struct Row {
        const char* what;
        EffectCode shown;
        EffectCode layer;
        bool editsBackground;
        int randomColor; // written into the shown block (or the layer's), -1 keeps the default
        bool keysVisible;
        bool controlsEnabled;
        bool colorCycle;
    };
    const EffectCode NONE = EffectCode::NONE;
    // Keys hide and controls disable when the effect picks random colours (ripple's default,
    // breath with randomColor 1) unless the page edits the background; colour cycle and OFF hide
    // keys too. In a multi-layer profile, keys stay visible once a layer is current, while cycle
    // and random ripple still disable the controls.
    const Row rows[] = {
        {"static", EffectCode::STATIC, NONE, false, -1, true, true, false},
        {"ripple defaults to random", EffectCode::RIPPLE, NONE, false, -1, false, false, false},
        {"ripple background", EffectCode::RIPPLE, NONE, true, -1, false, true, false},
        {"ripple fixed colour", EffectCode::RIPPLE, NONE, false, 0, true, true, false},
        {"breath random", EffectCode::BREATH, NONE, false, 1, false, false, false},
        {"static ignores background", EffectCode::STATIC, NONE, true, -1, true, true, false},
        {"colour cycle", EffectCode::COLOR_CYCLE, NONE, false, -1, false, false, true},
        {"off", EffectCode::OFF, NONE, false, -1, false, false, false},
        {"customize", EffectCode::CUSTOMIZE, NONE, false, -1, true, true, false},
        {"multi without layer", EffectCode::MULTILAYER, NONE, false, -1, false, false, false},
        {"multi static", EffectCode::MULTILAYER, EffectCode::STATIC, false, -1, true, true, false},
        {"multi cycle", EffectCode::MULTILAYER, EffectCode::COLOR_CYCLE, false, -1, true, false,
         true},
        {"multi ripple random", EffectCode::MULTILAYER, EffectCode::RIPPLE, false, -1, true, false,
         false},
        {"multi ripple background", EffectCode::MULTILAYER, EffectCode::RIPPLE, true, -1, true,
         true, false},
    };
    for (const Row& row : rows) {
        Fixture f;
        f.profile.shownEffect = row.shown;
        f.view.currentLayer = row.layer;
        f.view.editsBackground = row.editsBackground;
        // Only the ripple and breath blocks of the base layer take the row's value; the
        // multi-layer blocks keep their defaults.
        if (row.randomColor >= 0) {
            const auto r = static_cast<std::uint8_t>(row.randomColor);
            f.profile.baseLayer.rippleParams.randomColor = r;
            f.profile.baseLayer.breathParams.randomColor = r;
        }
        // The generator is moved 40 steps off its start, so a refresh that turns the animation on
        // can be seen to reset it to a fresh generator's colour.
        f.generator.advance(40);
        const PreviewOutcome out = f.refresh();
        EXPECT_EQ(out.keysVisible, row.keysVisible) << row.what;
        EXPECT_EQ(out.colorControlsEnabled, row.controlsEnabled) << row.what;
        EXPECT_EQ(out.colorCycle, row.colorCycle) << row.what;
        if (row.colorCycle) {
            EXPECT_EQ(f.generator.color(), ColorCycleGenerator().color()) << row.what;
        }
    }
}

TEST(RefreshPreview, KeyColoursOfSingleEffects) {
    Fixture f;
    f.profile.baseLayer.staticParams.color = makeColor(10, 20, 30);
    f.profile.shownEffect = EffectCode::STATIC;
    PreviewOutcome out = f.refresh();
    for (int key = 0; key < f.map.keyCount; ++key) {
        EXPECT_EQ(out.keys[key], (KeyShow{makeColor(10, 20, 30), true, false})) << key;
    }

    f.profile.baseLayer.waveParams.color = COLOR_WHITE;
    f.profile.shownEffect = EffectCode::COLOR_WAVE;
    out = f.refresh();
    // With white, key 0 in column 1 shows blue and key 7 in column 8 shows green, the same values
    // WaveGradientTest gives for those columns.
    EXPECT_EQ(out.keys[0].color, makeColor(0, 0, 255));
    EXPECT_EQ(out.keys[7].color, makeColor(0, 255, 0));

    // Raindrop's page edits the background: the keys show it.
    f.profile.baseLayer.raindropParams.backColor = makeColor(0, 0, 99);
    f.profile.shownEffect = EffectCode::RAIN_DROP;
    f.view.editsBackground = true;
    out = f.refresh();
    // editedColor follows the colour under edit: the background here, the paint colour for
    // customize below.
    EXPECT_EQ(out.editedColor, makeColor(0, 0, 99));
    EXPECT_EQ(out.keys[5].color, makeColor(0, 0, 99));

    // Customize shows the chosen memory as painted, unlit keys included.
    CustomParams& memory = f.profile.baseLayer.custom2;
    memory.keyColor[3] = makeColor(5, 6, 7);
    // A keyLit of 0 leaves key 4 unlit in the preview, while key 3 shows its painted colour lit.
    memory.keyLit[4] = 0;
    f.view.memory = CustomMemory::MEMORY2;
    f.view.paintColor = makeColor(1, 1, 1);
    f.profile.shownEffect = EffectCode::CUSTOMIZE;
    out = f.refresh();
    EXPECT_EQ(out.editedColor, makeColor(1, 1, 1));
    EXPECT_EQ(out.keys[3], (KeyShow{makeColor(5, 6, 7), true, false}));
    EXPECT_FALSE(out.keys[4].lit);

    f.profile.shownEffect = EffectCode::COLOR_CYCLE;
    out = f.refresh();
    EXPECT_TRUE(out.keys[0].animated);
}

TEST(RefreshPreview, MultiLayerShowsTheKeysOfTheCurrentLayer) {
    Fixture f;
    // Keys 0 and 1 are assigned to the static layer, 2 and 3 to customize and 4 to colour cycle;
    // key 5 stays unassigned.
    LayerRecord& multi = f.profile.multiLayer;
    multi.staticParams.color = makeColor(40, 50, 60);
    multi.custom1.keyColor[2] = makeColor(7, 7, 7);
    multi.custom1.keyLit[3] = 0;
    setKeyEffectCode(multi, 0, EffectCode::STATIC);
    setKeyEffectCode(multi, 1, EffectCode::STATIC);
    setKeyEffectCode(multi, 2, EffectCode::CUSTOMIZE);
    setKeyEffectCode(multi, 3, EffectCode::CUSTOMIZE);
    setKeyEffectCode(multi, 4, EffectCode::COLOR_CYCLE);
    f.profile.shownEffect = EffectCode::MULTILAYER;

    f.view.currentLayer = EffectCode::STATIC;
    PreviewOutcome out = f.refresh();
    EXPECT_EQ(out.keys[0], (KeyShow{makeColor(40, 50, 60), true, false}));
    EXPECT_EQ(out.keys[1], (KeyShow{makeColor(40, 50, 60), true, false}));
    // Keys outside the current layer come out as a default KeyShow, whichever layer they belong
    // to.
    EXPECT_EQ(out.keys[2], KeyShow{});
    EXPECT_EQ(out.keys[5], KeyShow{});

    f.view.currentLayer = EffectCode::CUSTOMIZE;
    out = f.refresh();
    // The customize layer takes its colours from custom1 of the multi-layer block, and its unlit
    // key 3 stays unlit.
    EXPECT_EQ(out.keys[2], (KeyShow{makeColor(7, 7, 7), true, false}));
    EXPECT_FALSE(out.keys[3].lit);
    EXPECT_FALSE(out.keys[0].lit);

    f.view.currentLayer = EffectCode::COLOR_CYCLE;
    out = f.refresh();
    EXPECT_TRUE(out.keys[4].animated);
    EXPECT_FALSE(out.keys[0].animated);
    // colorCycleKey answers per key the same question that the animated flag shows, for the
    // current layer.
    EXPECT_TRUE(colorCycleKey(f.profile, f.view.currentLayer, 4));
    EXPECT_FALSE(colorCycleKey(f.profile, f.view.currentLayer, 0));
}

} // namespace
} // namespace lumetta
