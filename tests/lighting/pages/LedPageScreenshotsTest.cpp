// Pictures of the lighting pages as people see them, for looking at: the LED page at every size
// with every layout, each effect page, the multi-layer page, the customization presets, the
// new-effect dialog, the colour-cycle preview part way and a rubber band being dragged. They are
// written to build/screenshots/lighting; the committed copies live in docs/screenshots/lighting.
#include "LedPageFixture.h"

#include "lighting/model/KeyMap.h"

namespace lumetta::test {
namespace {

// Every picture goes under the build tree's screenshots/lighting folder; save and the new-effect
// hook both create it before writing, so a clean build needs no prepared folder.
const std::filesystem::path kShots =
    std::filesystem::path(LUMETTA_BINARY_DIR) / "screenshots" / "lighting";

// Snapshots only the page window, not the recording main window, and writes it as name plus
// ".png"; an empty surface or a failed write stops the calling test at once.
void save(LedPage& f, const std::string& name) {
    // Without this time step the keys' delayed repaint has not run and the picture would show
    // stale key swatches.
    f.h.advance(std::chrono::milliseconds(40)); // the key repaint
    std::filesystem::create_directories(kShots);
    const gfx::Surface shot = f.h.snapshot(*f.page);
    ASSERT_FALSE(shot.empty());
    ASSERT_TRUE(shot.savePng(kShots / (name + ".png")));
}

// Gives the first profile a full mode list and distinct static and wave colours, so every effect
// page is reachable from the list and the key swatches are not all the same.
void lightly(ProfileStore& store) {
    LayerRecord& base = store.profiles[0].baseLayer;
    const EffectCode list[] = {
        EffectCode::STATIC,     EffectCode::BREATH,      EffectCode::COLOR_WAVE,
        EffectCode::GAME_SNAKE, EffectCode::RAIN_DROP,   EffectCode::SINGLE_KEY,
        EffectCode::RIPPLE,     EffectCode::AURORA_MODE, EffectCode::COLOR_CYCLE,
        EffectCode::MULTILAYER, EffectCode::OFF};
    // Slot i takes list[i] for every slot up to EFFECT_LIST_SLOTS, so the list has to cover each
    // slot.
    for (int i = 0; i < EFFECT_LIST_SLOTS; ++i) {
        base.effectList[i] = list[i];
    }
    base.staticParams.color = 0x00D0B030;
    base.waveParams.color = 0x00FFFFFF;
    // Opening on STATIC makes the first picture of each page show the keys with the static colour
    // rather than an effect page.
    store.profiles[0].shownEffect = EffectCode::STATIC;
}

TEST(LedPageScreenshots, EverySizeAndLayout) {
    // Three sizes by three layouts gives nine pictures, each from a fresh fixture so no layout or
    // skin carries over from the one before.
    for (const char* size : {"1366x768/", "1800x1125/", "2500x1563/"}) {
        for (const LayoutCase& layout : kLayouts) {
            LedPage f(LedPage::Keyboard::NONE, size, lightly);
            f.page->loadKeyMap(layout.type);
            // For example "us" with "1366x768/" gives "led-us-1366x768/", and pop_back drops the
            // trailing slash so it is not taken as a folder.
            std::string name = std::string("led-") + layout.simulated + "-" + size;
            name.pop_back();
            save(f, name);
        }
    }
}

TEST(LedPageScreenshots, EffectPages) {
    LedPage f(LedPage::Keyboard::NONE, "1366x768/", lightly);
    const std::pair<EffectCode, const char*> pages[] = {
        {EffectCode::STATIC, "static"},      {EffectCode::BREATH, "breathing"},
        {EffectCode::COLOR_WAVE, "wave"},    {EffectCode::GAME_SNAKE, "snake"},
        {EffectCode::RAIN_DROP, "raindrop"}, {EffectCode::SINGLE_KEY, "reactive"},
        {EffectCode::RIPPLE, "ripple"},      {EffectCode::AURORA_MODE, "aurora"},
    };
    // Each choice switches the shown page before the snapshot, giving files such as effect-static
    // and effect-ripple.
    for (const auto& [code, name] : pages) {
        f.chooseInList(code);
        save(f, std::string("effect-") + name);
    }
    // The colour cycle is taken last, under its own file name.
    f.chooseInList(EffectCode::COLOR_CYCLE);
    save(f, "effect-colour-cycling");
}

TEST(LedPageScreenshots, CustomizationPresets) {
    LedPage f(LedPage::Keyboard::NONE, "1366x768/", lightly);
    // Every preset click is answered yes, so the painted colours are replaced without a question
    // blocking the run.
    f.page->confirmPreset = [] { return true; };
    f.click(f.page->memory1Button);
    const std::pair<int, const char*> presets[] = {
        {1, "wasd"}, {2, "arrows"}, {3, "palette"}, {0, "custom"}};
    for (const auto& [index, name] : presets) {
        // Index 0 is the custom preset; it comes last so the WASD, arrows and palette pictures are
        // taken first.
        f.click(f.page->customization.presetButtons[std::size_t(index)]);
        if (index == 0) {
            // On the custom preset a key is clicked and a band painted, so that picture shows
            // painted keys rather than an empty set.
            f.clickKey(30);
            f.band(40, 44);
        }
        save(f, std::string("customization-") + name);
    }
    // A band being dragged: pressed, moved, not yet released.
    const gfx::Rect r = f.keyButton(60).clientRect();
    f.h.press(f.keyButton(60), {r.width() / 2, r.height() / 2});
    const gfx::Point to = f.keyCentre(66);
    // The end point is 20 pixels below key 66's centre so the band has height; the pointer is
    // still down when the picture is taken.
    f.h.move(*f.page, {to.x, to.y + 20});
    save(f, "rubber-band-in-progress");
    // Releasing afterwards ends the drag so the harness is not left with the button held while the
    // fixture is destroyed.
    f.h.release(*f.page, {to.x, to.y + 20});
}

TEST(LedPageScreenshots, MultiLayerWithThreeLayers) {
    LedPage f(LedPage::Keyboard::NONE, "1366x768/", [](ProfileStore& store) {
        lightly(store);
        LayerRecord& multi = store.profiles[0].multiLayer;
        multi.effectList[0] = EffectCode::STATIC;
        multi.effectList[1] = EffectCode::BREATH;
        multi.effectList[2] = EffectCode::GAME_SNAKE;
        // OFF closes the layer list after three layers.
        multi.effectList[3] = EffectCode::OFF;
        multi.staticParams.color = 0x0000C0FF;
        multi.breathParams.color = 0x00FF6020;
    });
    f.chooseInList(EffectCode::MULTILAYER);
    // The first band goes to the layer current when the page opens; selecting BREATH afterwards
    // sends the second band to that layer, so two layers show painted keys.
    f.band(16, 28);
    f.page->multiLayer.selectLayer(EffectCode::BREATH);
    f.h.pump();
    f.band(45, 52);
    save(f, "multi-layer-three-layers");
}

// The colour cycle shows on the keys of a colour-cycle layer, part way after a few ticks.
TEST(LedPageScreenshots, ColourCyclePartWay) {
    LedPage f(LedPage::Keyboard::NONE, "1366x768/", [](ProfileStore& store) {
        lightly(store);
        LayerRecord& multi = store.profiles[0].multiLayer;
        multi.effectList[0] = EffectCode::COLOR_CYCLE;
        multi.effectList[1] = EffectCode::OFF;
        // Keys 0 to 59 are joined to the colour-cycle layer, so a good part of the keyboard
        // animates.
        for (int key = 0; key < 60; ++key) {
            multi.keyEffect[key] = std::uint16_t(toInt(EffectCode::COLOR_CYCLE));
        }
    });
    f.chooseInList(EffectCode::MULTILAYER);
    // 1.5 seconds of simulated time move the cycle away from its starting colour before the
    // picture.
    f.h.advance(std::chrono::milliseconds(1500));
    save(f, "colour-cycle-part-way");
}

TEST(LedPageScreenshots, NewEffectDialog) {
    LedPage f(LedPage::Keyboard::NONE, "1366x768/");
    bool shot = false;
    // The page hands the dialog to this hook when add is clicked; the hook checks rows 1 and 3,
    // takes the picture and cancels, so nothing is added to the list.
    f.page->runNewEffect = [&](CNewEffectDlg& dialog) {
        dialog.create(f.page.get());
        dialog.show();
        f.h.pump();
        f.click(*dialog.list.Row(1));
        f.click(*dialog.list.Row(3));
        std::filesystem::create_directories(kShots);
        shot = f.h.snapshot(dialog).savePng(kShots / "new-effect-dialog.png");
        return CNewEffectDlg::END_CANCEL;
    };
    f.click(f.page->addButton);
    // shot becomes true only if the hook ran and the PNG was written.
    EXPECT_TRUE(shot);
}

} // namespace
} // namespace lumetta::test
