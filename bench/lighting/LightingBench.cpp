// The lighting pages' own work per event on a full 112-key keyboard. The keyboard answers at
// once, so the figures leave out the wire and show what the program adds.
#include "device/channel/CUSBDriver.h"
#include "lighting/keys/KeyGeometry.h"
#include "lighting/model/LayerDefaults.h"
#include "lighting/pages/CurrentColor.h"
#include "lighting/pages/SelectionPaint.h"
#include "lighting/preview/KeyHint.h"
#include "lighting/preview/LivePreview.h"

#include "support/KbsimProcess.h"

#include "MeasuredChannel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include <string>

namespace lumetta {
namespace {

class InstantKeyboard : public CommandCatalogue {
public:
    bool isConnected() const override { return true; }
    int Transact(CommandReport&) override {
        ++transactions;
        return 0;
    }
    void busyWait(std::chrono::microseconds) override {}
    void sleep(std::chrono::milliseconds) override {}
    long transactions = 0;
};

KeyMap fullKeyboard() {
    KeyMap map;
    map.keyCount = MAX_KEYS;
    for (int key = 0; key < MAX_KEYS; ++key) {
        map.keyLed[key] = static_cast<std::uint8_t>(key);
        map.keyRow[key] = static_cast<std::uint8_t>(1 + key / 24);
        map.keyColumn[key] = static_cast<std::uint8_t>(1 + key % 24);
    }
    return map;
}

// Keys of 40 x 40 pixels with 4-pixel gaps, 24 to a row, as on the largest page.
KeyGeometry fullGeometry() {
    KeyGeometry geometry;
    geometry.setKeyboardArea({0, 0, 24 * 44, 5 * 44});
    geometry.begin();
    for (int key = 0; key < MAX_KEYS; ++key) {
        const gfx::Rect rect = gfx::Rect::fromSize(key % 24 * 44, key / 24 * 44, 40, 40);
        geometry.place(key, rect, rect);
    }
    geometry.end();
    return geometry;
}

// One 50 ms tick: advance the generator at the top speed and give every key its colour and hint.
void BM_ColorCycleTick(benchmark::State& state) {
    const KeyMap map = fullKeyboard();
    ProfileRecord profile{};
    resetProfile(profile, map);
    profile.shownEffect = EffectCode::COLOR_CYCLE;
    profile.baseLayer.colorCycleParams.speed = 6;
    ColorCycleGenerator generator;
    KeyShowTable keys{};
    std::u16string hints[MAX_KEYS];
    for (auto _ : state) {
        const Color color = colorCycleTick(generator, profile);
        for (int key = 0; key < map.keyCount; ++key) {
            keys[key] = {color, true, true};
            hints[key] = keyHint(color);
        }
        benchmark::DoNotOptimize(keys);
        benchmark::DoNotOptimize(hints);
    }
}
BENCHMARK(BM_ColorCycleTick);

// A refresh after a slider move under STATIC, and under CUSTOMIZE (eight colour chunks).
void BM_RefreshPreview(benchmark::State& state) {
    const KeyMap map = fullKeyboard();
    ProfileRecord profile{};
    resetProfile(profile, map);
    profile.shownEffect = state.range(0) ? EffectCode::CUSTOMIZE : EffectCode::STATIC;
    InstantKeyboard keyboard;
    ColorCycleGenerator generator;
    PreviewView view;
    for (auto _ : state) {
        profile.baseLayer.staticParams.color += 1;
        benchmark::DoNotOptimize(refreshPreview(keyboard, profile, view, generator, map));
    }
    state.counters["reports"] =
        benchmark::Counter(double(keyboard.transactions), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RefreshPreview)->Arg(0)->Arg(1);

// One pointer move of a rubber band over the whole keyboard: the keys under it and what each
// shows.
void BM_RubberBandMove(benchmark::State& state) {
    const KeyMap map = fullKeyboard();
    const KeyGeometry geometry = fullGeometry();
    ProfileRecord profile{};
    resetProfile(profile, map);
    PaintContext context;
    context.shown = EffectCode::CUSTOMIZE;
    context.paintColor = 0x00FF00;
    RubberBand band(geometry.keyboardArea());
    band.begin(SelectionMode::PAINT, {1, 1}, true);
    KeyShowTable keys{};
    PendingLayers pending{};
    int x = 2;
    for (auto _ : state) {
        x = x >= geometry.keyboardArea().right - 1 ? 2 : x + 1;
        band.move({x, geometry.keyboardArea().bottom - 1}, true);
        const KeyFlags under = geometry.keysUnder(band);
        showSelection(profile, context, band.mode(), under, keys, pending, map);
        benchmark::DoNotOptimize(keys);
    }
}
BENCHMARK(BM_RubberBandMove);

// Dragging the red slider under STATIC with the simulated keyboard attached: from the slider's
// position to the last preview report written, against the floor of the reports it sends.
void BM_SliderDragPreview(benchmark::State& state) {
    testing::KbsimProcess keyboard;
    keyboard.exportRoots();
    MeasuredChannel channel(linkedHidlinkApi(), 0);
    channel.setDebugOutput([](std::string_view) {});
    if (!keyboard.running() || !channel.Open()) {
        state.SkipWithError("the simulated keyboard did not come up");
        return;
    }
    const KeyMap map = fullKeyboard();
    auto profile = std::make_unique<ProfileRecord>();
    resetProfile(*profile, map);
    profile->shownEffect = EffectCode::STATIC;
    ColorCycleGenerator generator;
    PreviewView view;
    Color paint = view.paintColor;
    int position = 0;
    double wall = 0;
    for (auto _ : state) {
        position = (position + 1) % 256;
        const auto start = std::chrono::steady_clock::now();
        const Color color =
            withSliderChannel(profile->baseLayer.staticParams.color, 1000, position);
        storeCurrentColor(*profile, EffectCode::STATIC, false, EffectCode::NONE, color, paint);
        if (refreshPreview(channel, *profile, view, generator, map).result != 0) {
            state.SkipWithError("a preview report failed");
            return;
        }
        wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
    }
    const double floor =
        std::chrono::duration<double, std::milli>(channel.floorWithFrames()).count();
    state.counters["wall_ms"] = wall / double(state.iterations());
    state.counters["floor_ms"] = floor / double(state.iterations());
    state.counters["ratio"] = wall / floor;
}
BENCHMARK(BM_SliderDragPreview)->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace lumetta

BENCHMARK_MAIN();
