/*
 * Measures three costs of the core platform layer with Google Benchmark. The first is how late
 * DelayMicroseconds returns and how much thread CPU it uses. The second is the round trip of a
 * synchronous sendMessage to a window owned by another thread's event loop. The third is a post
 * followed by one pumpOne on a single thread. Echo returns its wParam, so every send has a result
 * to keep.
 */
#include "platform/core/DelayMicroseconds.h"
#include "platform/core/EventLoop.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Window.h"
#include "platform/core/WorkerThread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <vector>

namespace {

using namespace lumetta::core;

// Uses the calling thread's own CPU clock, so only processor time this thread spends inside the
// delay is counted, not time it was descheduled.
double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Reports how late each delay ends (its distribution, and the share of delays more than 50 us
// late) and the processor time the thread spends in one.
void BM_DelayMicroseconds(benchmark::State& state) {
    const auto asked = static_cast<std::uint64_t>(state.range(0));
    std::vector<double> late;
    double cpuTotal = 0;
    for (auto _ : state) {
        double cpuBefore = threadCpuSeconds();
        auto start = std::chrono::steady_clock::now();
        DelayMicroseconds(asked);
        auto took =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
        cpuTotal += threadCpuSeconds() - cpuBefore;
        // Lateness in microseconds. For example, asking for 1000 and taking 1012.4 records 12.4,
        // and an early return records a negative value.
        late.push_back(took - static_cast<double>(asked));
    }
    std::sort(late.begin(), late.end());
    auto quantile = [&](double q) {
        // Rounds the rank down. With 1000 samples, q = 0.9 gives 0.9 × 999 = 899.1, so index 899
        // is used.
        return late[static_cast<std::size_t>(q * static_cast<double>(late.size() - 1))];
    };
    const auto n = static_cast<double>(late.size());
    // Because late is sorted, upper_bound finds the first value strictly above 50. The distance to
    // end is the number of delays more than 50 us late.
    const auto overLimit = late.end() - std::upper_bound(late.begin(), late.end(), 50.0);
    state.counters["late_us_min"] = late.front();
    state.counters["late_us_p50"] = quantile(0.5);
    state.counters["late_us_p90"] = quantile(0.9);
    state.counters["late_us_p99"] = quantile(0.99);
    state.counters["late_us_worst"] = late.back();
    state.counters["over_50us_share"] = static_cast<double>(overLimit) / n;
    state.counters["cpu_us_per_delay"] = 1e6 * cpuTotal / n;
}
BENCHMARK(BM_DelayMicroseconds)->Arg(200)->Arg(1000)->Arg(3000)->Arg(10000)->UseRealTime();

class Echo : public Window {
protected:
    LResult handleMessage(MessageId, WParam wParam, LParam) override {
        return static_cast<LResult>(wParam);
    }
};

// One message sent to a window of a thread that sleeps in its event loop.
void BM_SendToAnotherThread(benchmark::State& state) {
    std::atomic<std::uint64_t> target{0};
    std::atomic<EventLoop*> loop{nullptr};
    WorkerThread owner([&] {
        Echo echo;
        EventLoop own;
        // loop is stored before target, and both are sequentially consistent atomics. So once the
        // main thread sees a nonzero target, loop is already set for the exit call.
        loop = &own;
        target = echo.handle().value();
        own.run();
    });
    while (target == 0) {
        std::this_thread::yield();
    }
    WindowHandle handle(target);
    WParam i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sendMessage(handle, msg::FirstUser, ++i));
    }
    // Ends the run loop the worker is blocked in, which lets its lambda return and destroy its
    // window and loop.
    loop.load()->exit(0);
}
BENCHMARK(BM_SendToAnotherThread)->UseRealTime();

// Posting and dispatching on one thread.
void BM_PostAndPump(benchmark::State& state) {
    Echo echo;
    for (auto _ : state) {
        echo.post(msg::FirstUser, 1);
        EventLoop::pumpOne();
    }
}
BENCHMARK(BM_PostAndPump);

} // namespace

BENCHMARK_MAIN();
