// The command channel against the simulated keyboard program. The keyboard answers on the next
// 1 ms frame after a request, inside the 3 ms pause the channel makes after every write, so a
// transaction cannot take less than the pause; what matters is what the channel adds to it, and
// the processor time it spends while it waits.
#include "MeasuredChannel.h"
#include "device/channel/CUSBDriver.h"
#include "shell/session/DeviceSession.h"

#include "TestKeyMaps.h"
#include "lighting/model/LayerDefaults.h"
#include "support/KbsimProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace lumetta {
namespace {

using Clock = std::chrono::steady_clock;

// Uses the process-wide CPU clock, so time burned by any thread of the channel during its waits is
// counted, not only the benchmark thread's.
double processCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One simulated keyboard and one open channel for the whole run.
struct Bench {
    // Failing to start the simulator or to open the channel leaves opened false. Each benchmark
    // checks this and skips. Debug output goes to an empty sink.
    Bench() {
        keyboard.exportRoots();
        channel = std::make_unique<MeasuredChannel>(linkedHidlinkApi(), 0);
        channel->setDebugOutput([](std::string_view) {});
        opened = keyboard.running() && channel->Open();
    }
    testing::KbsimProcess keyboard;
    std::unique_ptr<MeasuredChannel> channel;
    bool opened = false;
};

// Built on the first call and shared by every benchmark in the run, so the simulated keyboard
// starts once and the channel stays open throughout.
Bench& bench() {
    static Bench instance;
    return instance;
}

void BM_Transact(benchmark::State& state) {
    Bench& b = bench();
    if (!b.opened) {
        state.SkipWithError("the simulated keyboard did not come up");
        return;
    }
    std::vector<double> durations;
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        // Transact takes the report by non-const reference, so a fresh request is built for each
        // iteration.
        CommandReport report = makeRequest(0x40, 0x63);
        const auto start = Clock::now();
        if (b.channel->Transact(report) != 0) {
            state.SkipWithError("a transaction failed");
            return;
        }
        durations.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const double cpu = processCpuSeconds() - cpuBefore;
    // Places the median at the middle index without a full sort. With 500 samples that is index
    // 250, the upper of the two middle values.
    std::nth_element(durations.begin(), durations.begin() + durations.size() / 2, durations.end());
    const double median = durations[durations.size() / 2];
    state.counters["median_ms"] = median;
    // Removes the 3 ms pause after each write, leaving only what the channel adds.
    state.counters["median_over_pause_ms"] = median - 3.0;
    // The CPU span covers the whole loop, including building each request, averaged over the
    // recorded transactions.
    state.counters["cpu_ms_per_transaction"] = 1000.0 * cpu / static_cast<double>(durations.size());
}
BENCHMARK(BM_Transact)->Iterations(500)->Unit(benchmark::kMillisecond);

// A command as the session issues it: the transaction, then the pacing wait.
void BM_PacedCommand(benchmark::State& state) {
    Bench& b = bench();
    if (!b.opened) {
        state.SkipWithError("the simulated keyboard did not come up");
        return;
    }
    std::vector<double> durations;
    const double cpuBefore = processCpuSeconds();
    // All benchmarks share the channel, so floor is cleared to hold only this benchmark's pacing
    // waits.
    b.channel->floor = {};
    for (auto _ : state) {
        StatusBlock status{};
        const auto start = Clock::now();
        if (b.channel->GetStatus(status) != 0) {
            state.SkipWithError("a command failed");
            return;
        }
        durations.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const double cpu = processCpuSeconds() - cpuBefore;
    const auto commands = static_cast<double>(durations.size());
    const double floor = std::chrono::duration<double, std::milli>(b.channel->floor).count();
    std::nth_element(durations.begin(), durations.begin() + durations.size() / 2, durations.end());
    state.counters["median_ms"] = durations[durations.size() / 2];
    // Average prescribed wait per command. For example, 300 commands summing 1200 ms give 4 ms.
    state.counters["floor_ms"] = floor / commands;
    state.counters["cpu_ms_per_command"] = 1000.0 * cpu / commands;
}
BENCHMARK(BM_PacedCommand)->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_ReadSixFactoryProfiles(benchmark::State& state) {
    Bench& b = bench();
    if (!b.opened) {
        state.SkipWithError("the simulated keyboard did not come up");
        return;
    }
    testing::ScopedKeyMap map(testing::identityKeyMap());
    auto store = std::make_unique<ProfileStore>();
    auto saved = std::make_unique<ProfileStore>();
    DeviceSession session(*b.channel, *store, *saved);
    session.setUpArrival();
    double wall = 0;
    double floor = 0;
    std::uint64_t transactions = 0;
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        // Each pass starts from a freshly reset store, so every iteration reads all six profiles
        // again.
        resetProfileStore(*store, true);
        b.channel->transactions = 0;
        b.channel->floor = {};
        const auto start = Clock::now();
        if (session.readProfilesFromKeyboard(DeviceSession::ALL_PROFILES) != 0) {
            state.SkipWithError("the read failed");
            return;
        }
        wall += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        floor += std::chrono::duration<double, std::milli>(b.channel->floor).count();
        // Counters are zeroed before each pass, so this keeps the last pass's count and assumes
        // every pass issues the same number.
        transactions = b.channel->transactions;
    }
    const double cpu = processCpuSeconds() - cpuBefore;
    const auto runs = static_cast<double>(state.iterations());
    state.counters["transactions"] = static_cast<double>(transactions);
    state.counters["cpu_ms_per_command"] =
        1000.0 * cpu / (runs * static_cast<double>(transactions));
    state.counters["wall_ms"] = wall / runs;
    state.counters["floor_ms"] = floor / runs;
    // Compares totals over all passes. For example, 900 ms wall against 800 ms floor gives 1.125.
    state.counters["ratio"] = wall / floor;
}
BENCHMARK(BM_ReadSixFactoryProfiles)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace lumetta

BENCHMARK_MAIN();
