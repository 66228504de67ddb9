// The LED page itself on the headless display at the largest size: a red-slider move with the
// simulated keyboard attached, from the slider's notice to the last preview report written,
// against the floor of the reports it sends; and one colour-cycle tick of the page's own timer
// with a full keyboard of 112 keys (the JP layout and three more) on a colour-cycle layer,
// painted and presented; and the page made and first shown at the largest size, as the main
// window makes it at start.
#include "Recorder.h"
#include "UiHarness.h"
#include "WideKeyMap.h"

#include "device/channel/CUSBDriver.h"
#include "device/channel/HidlinkApi.h"
#include "lighting/model/LayerDefaults.h"
#include "lighting/pages/CLedDlg.h"
#include "platform/gfx/PictureCache.h"
#include "platform/ui/DialogTemplate.h"
#include "skin/files/SkinStore.h"
#include "skin/widgets/WidgetMessages.h"
#include "support/KbsimProcess.h"

#include "MeasuredChannel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace lumetta {
namespace {

struct Scene {
    test::UiHarness h{{2600, 1700}};
    test::Recorder main{"main"};
    std::unique_ptr<ProfileStore> store = std::make_unique<ProfileStore>();
    std::unique_ptr<CLedDlg> page = std::make_unique<CLedDlg>();

    // `stage`: the program folder whose skin the page shows.
    Scene(CommandCatalogue* channel, EffectCode shown,
          const std::filesystem::path& stage = LUMETTA_STAGE_DIR) {
        SkinStore::Process().Load(stage, "2500x1563/");
        *store = {};
        resetProfileStore(*store, true);
        ProfileRecord& profile = store->profiles[0];
        profile.shownEffect = shown;
        LayerRecord& multi = profile.multiLayer;
        multi.effectList[0] = EffectCode::COLOR_CYCLE;
        multi.effectList[1] = EffectCode::OFF;
        multi.colorCycleParams.speed = 6;
        for (auto& key : multi.keyEffect) {
            key = std::uint16_t(toInt(EffectCode::COLOR_CYCLE));
        }
        main.createTop(gfx::Rect::fromSize(0, 0, 2500, 1600));
        page->store = store.get();
        page->channel = channel;
        page->skinFolder = "2500x1563/";
        page->CreateAsChild(ui::templates::EmptyChild, &main);
        page->show();
        page->loadKeyMap(3);
        h.pump();
    }
    ~Scene() {
        page.reset();
        main.destroyWindow();
    }
};

// The page made, shown and painted with its pictures decoded anew each time, as at a start: the
// shown effect's page reads its pictures as it is shown, the other pages not at all.
void BM_LedPageMadeAndFirstShown(benchmark::State& state) {
    test::UiHarness h{{2600, 1700}};
    SkinStore::Process().Load(LUMETTA_STAGE_DIR, "2500x1563/");
    test::Recorder main{"main"};
    main.createTop(gfx::Rect::fromSize(0, 0, 2500, 1600));
    for (auto _ : state) {
        gfx::PictureCache::process().clear();
        auto store = std::make_unique<ProfileStore>();
        resetProfileStore(*store, true);
        auto page = std::make_unique<CLedDlg>();
        page->store = store.get();
        page->skinFolder = "2500x1563/";
        page->CreateAsChild(ui::templates::EmptyChild, &main);
        page->show();
        h.pump();
        state.PauseTiming();
        page.reset();
        h.pump();
        state.ResumeTiming();
    }
    main.destroyWindow();
}
BENCHMARK(BM_LedPageMadeAndFirstShown)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_LedPageRedSliderMove(benchmark::State& state) {
    testing::KbsimProcess keyboard("jp");
    keyboard.exportRoots();
    MeasuredChannel channel(linkedHidlinkApi(), 0);
    channel.setDebugOutput([](std::string_view) {});
    if (!keyboard.running() || !channel.Open()) {
        state.SkipWithError("the simulated keyboard did not come up");
        return;
    }
    Scene scene(&channel, EffectCode::STATIC);
    channel.restart();
    int position = 0;
    double wall = 0;
    for (auto _ : state) {
        position = (position + 1) % 256;
        const auto start = std::chrono::steady_clock::now();
        scene.page->send(WM_SLIDER_MOVED, ui::WParam(position), 1000);
        // Up to the answer of the last report; the keys and controls are shown after that.
        wall += std::chrono::duration<double, std::milli>(channel.lastAnswered - start).count();
        scene.h.pump();
    }
    const double floor =
        std::chrono::duration<double, std::milli>(channel.floorWithFrames()).count();
    state.counters["wall_ms"] = wall / double(state.iterations());
    state.counters["floor_ms"] = floor / double(state.iterations());
    state.counters["ratio"] = wall / floor;
}
BENCHMARK(BM_LedPageRedSliderMove)->Iterations(100)->Unit(benchmark::kMillisecond);

void BM_LedPageColorCycleTick(benchmark::State& state) {
    const std::filesystem::path stage = std::filesystem::temp_directory_path() /
                                        ("lumetta-bench-stage-" + std::to_string(::getpid()));
    if (!bench::stageWith112Keys(LUMETTA_STAGE_DIR, "2500x1563", stage)) {
        state.SkipWithError("the staged JP layout is missing");
        return;
    }
    struct Removed {
        std::filesystem::path path;
        ~Removed() { std::filesystem::remove_all(path); }
    } removed{stage};
    Scene scene(nullptr, EffectCode::MULTILAYER, stage);
    if (!scene.page->animating() || !scene.page->keys().visible() ||
        scene.page->keys().keyCount() != MAX_KEYS) {
        state.SkipWithError("the colour-cycle layer is not animated on 112 keys");
        return;
    }
    for (auto _ : state) {
        scene.h.advance(std::chrono::milliseconds(50), std::chrono::milliseconds(50));
    }
    state.counters["keys"] = scene.page->keys().keyCount();
}
BENCHMARK(BM_LedPageColorCycleTick)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace lumetta

BENCHMARK_MAIN();
