// The key picture on the headless display at the largest size with a full keyboard of 112 keys
// (the JP layout and three more): a colour-cycle tick painted and presented, and one rubber-band
// move with its gap repaint.
#include "UiHarness.h"
#include "WideKeyMap.h"

#include "lighting/keys/KeyButtons.h"
#include "lighting/keys/KeySelection.h"
#include "lighting/model/KeyMapLoader.h"
#include "lighting/model/LayerDefaults.h"
#include "skin/widgets/SkinPictures.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace lumetta {
namespace {

// The folder of the largest skin size in the staged program.
const std::filesystem::path kSizeFolder =
    std::filesystem::path(LUMETTA_STAGE_DIR) / "Skins" / "2500x1563";

// The page acts as its own key-button host, and the loader calls begin, place and end on it while
// loading. keys must be declared before selection, which takes keys.geometry() at construction.
class BenchPage : public ui::Window, public KeyButtonHost {
public:
    KeyButtons keys{*this};
    gfx::Surface normal;
    KeySelection selection{*this, keys.geometry(), {}};

    void beginKeyButtons(const std::filesystem::path& folder) override {
        // The background picture is loaded before keys.begin, since every placed key uses it as
        // its normal look.
        LoadPictureFile(folder / "LED.jpg", normal);
        keys.begin(folder);
    }
    void placeKeyButton(int keyIndex, const SkinRect& keyRect, const SkinRect& pageRect) override {
        SkinContext looks;
        looks.normal = &normal;
        keys.place(keyIndex, {keyRect.left, keyRect.top, keyRect.right, keyRect.bottom},
                   {pageRect.left, pageRect.top, pageRect.right, pageRect.bottom}, looks);
    }
    void endKeyButtons() override { keys.end(); }

protected:
    void paint(gfx::Painter& painter) override {
        // Paints the background first, then the rubber-band frame on top.
        painter.copy(normal, {0, 0});
        selection.paintFrame(painter);
    }
};

struct Scene {
    test::UiHarness h{{2600, 1400}};
    KeyMap map;
    KeyMapLoader loader{map};
    BenchPage page;
    Scene() {
        ui::CreateParams p;
        p.rect = gfx::Rect::fromSize(0, 0, 2200, 1200);
        p.visible = true;
        page.create(p);
        // RECT_KEYBOARD of the largest page.
        page.keys.setKeyboardArea({497, 22, 497 + 1641, 22 + 489});
        // The process id in the name keeps concurrent runs from sharing a folder.
        const std::filesystem::path wide = std::filesystem::temp_directory_path() /
                                           ("lumetta-bench-112-keys-" + std::to_string(::getpid()));
        // If widening fails, nothing is loaded. The keyCount check against MAX_KEYS in each
        // benchmark then skips it.
        if (bench::widenLayout(kSizeFolder / "JP", wide)) {
            loader.loadKeyMap(1, wide, &page); // layout 1 reads the folder itself
        }
        // The temporary folder is deleted as soon as loading returns, whether or not widening
        // succeeded.
        std::filesystem::remove_all(wide);
        // Processes the initial paint, so the first timed iteration does not include it.
        h.pump();
    }
};

void BM_ColorCycleTickPainted(benchmark::State& state) {
    // The scene is built outside the timed loop, so setup and the layout copy are not measured.
    Scene scene;
    if (scene.page.keys.keyCount() != MAX_KEYS) {
        state.SkipWithError("the staged key map is missing");
        return;
    }
    auto profile = std::make_unique<ProfileRecord>();
    resetProfile(*profile, scene.map);
    profile->shownEffect = EffectCode::COLOR_CYCLE;
    profile->baseLayer.colorCycleParams.speed = 6;
    ColorCycleGenerator generator;
    for (auto _ : state) {
        const Color color = colorCycleTick(generator, *profile);
        // The predicate accepts every key, so all 112 are repainted on each tick.
        scene.page.keys.paintCycle(color, [](int) { return true; });
        scene.h.pump();
    }
    state.counters["keys"] = scene.page.keys.keyCount();
}
BENCHMARK(BM_ColorCycleTickPainted)->Unit(benchmark::kMillisecond);

void BM_RubberBandMoveRepaint(benchmark::State& state) {
    Scene scene;
    if (scene.page.keys.keyCount() != MAX_KEYS) {
        state.SkipWithError("the staged key map is missing");
        return;
    }
    const gfx::Rect area = scene.page.keys.geometry().keyboardArea();
    // Starts a paint-mode band one pixel inside the keyboard area's top-left corner.
    scene.page.selection.press(SelectionMode::PAINT, {area.left + 1, area.top + 1}, true);
    int step = 0;
    for (auto _ : state) {
        // step alternates 1, 0, 1, and so on. The band's corner moves between area.right − 3 and
        // area.right − 2, so every move changes the band and forces a gap repaint.
        step = (step + 1) % 2;
        scene.page.selection.move({area.right - 2 - step, area.bottom - 2}, true);
        scene.h.pump();
    }
}
BENCHMARK(BM_RubberBandMoveRepaint)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace lumetta
