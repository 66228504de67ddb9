// The staged configurator on an Xvfb of the benchmark's own:
//  - start to the first frame of its main window (no keyboard attached) against a bare SDL
//    program presenting one frame, run alternately (target: ratio <= 1.3);
//  - idle CPU with a keyboard attached and all profiles read, over 10 s (target: <= 0.5 %);
//  - resident memory at idle for each size folder (target: <= 150 MB at the largest);
//  - arrival to the LED page ready, less the prescribed 1000 ms and 100 ms waits, against the
//    wire floor of the same commands (target: ratio <= 1.10);
//  - saving all six profiles against its floor (target: ratio <= 1.10).
// The spans on the wire come from the simulated keyboard's report log (the monotonic clock); the
// floors are the prescribed pauses of the same passes replayed on a measuring channel.
#include "MeasuredChannel.h"
#include "ProgramFolder.h"
#include "e2e/display/ChildProcess.h"
#include "e2e/display/XvfbServer.h"
#include "support/KbsimProcess.h"

#include "device/channel/LayoutType.h"
#include "lighting/model/KeyMapLoader.h"
#include "lighting/model/LayerDefaults.h"
#include "shell/session/DeviceSession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace lumetta;
using Clock = std::chrono::steady_clock;

constexpr int kPairs = 9;
constexpr auto kIdleTime = std::chrono::seconds(10);

test::XvfbServer& server() {
    static test::XvfbServer xvfb({1920, 1080});
    return xvfb;
}

const fs::path& programFolder() {
    static testing::TempFolder folder("lumetta-bench-configurator");
    static const bool made = [] {
        test::makeConfiguratorFolder(LUMETTA_STAGE_DIR, folder.path() / "program");
        fs::create_directories(folder.path() / "run");
        fs::create_directories(folder.path() / "empty/sys/class/hidraw");
        fs::create_directories(folder.path() / "empty/dev");
        return true;
    }();
    (void)made;
    return folder.path();
}

std::vector<std::string> environment(const fs::path& sysfs, const fs::path& dev) {
    std::vector<std::string> env = server().environment();
    env.push_back("LUMETTA_DISPLAY=sdl");
    env.push_back("LUMETTA_REPORT_FIRST_FRAME=1");
    env.push_back("HIDLINK_SYSFS_ROOT=" + sysfs.string());
    env.push_back("HIDLINK_DEV_ROOT=" + dev.string());
    env.push_back("XDG_RUNTIME_DIR=" + (programFolder() / "run").string());
    env.push_back("XDG_CONFIG_HOME=" + (programFolder() / "config").string());
    return env;
}

std::vector<std::string> noKeyboard() {
    return environment(programFolder() / "empty/sys", programFolder() / "empty/dev");
}

// Seconds from starting the program to its "presented" line; negative when it failed.
double startToFirstFrame(const std::vector<std::string>& argv,
                         const std::vector<std::string>& env) {
    std::string error;
    const Clock::time_point start = Clock::now();
    auto child = test::ChildProcess::start(argv, env, error);
    if (child == nullptr) {
        return -1;
    }
    const auto line = child->waitForLine("presented", std::chrono::seconds(30));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    child->stop();
    return line ? seconds : -1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_Configurator_FirstFrame_Ratio(benchmark::State& state) {
    if (!server().running()) {
        state.SkipWithError(server().error().c_str());
        return;
    }
    const std::string lumetta = (programFolder() / "program/Lumetta").string();
    for (auto _ : state) {
        std::vector<double> configurator, bare;
        for (int i = 0; i < kPairs; ++i) {
            bare.push_back(startToFirstFrame({LUMETTA_BENCH_BARE_SDL}, server().environment()));
            configurator.push_back(startToFirstFrame({lumetta}, noKeyboard()));
        }
        if (*std::min_element(configurator.begin(), configurator.end()) < 0 ||
            *std::min_element(bare.begin(), bare.end()) < 0) {
            state.SkipWithError("a program did not present a frame");
            return;
        }
        state.counters["configurator_ms"] = median(configurator) * 1000;
        state.counters["bare_sdl_ms"] = median(bare) * 1000;
        state.counters["ratio"] = median(configurator) / median(bare);
    }
}
BENCHMARK(BM_Configurator_FirstFrame_Ratio)->Unit(benchmark::kMillisecond)->Iterations(1);

// CPU time of every thread of a process, in seconds.
double cpuSeconds(pid_t pid) {
    double total = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        unsigned long long ns = 0;
        if (in >> ns) {
            total += double(ns) / 1e9;
        }
    }
    return total;
}

// Resident memory of a process in MB.
double residentMegabytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("VmRSS:")) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return -1;
}

// Starts the configurator against a simulated keyboard and waits until the six profiles were
// read and the LED page shows the current one: no request for a second.
std::unique_ptr<test::ChildProcess> startReading(const testing::KbsimProcess& keyboard,
                                                 const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {(programFolder() / "program/Lumetta").string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::string error;
    auto child =
        test::ChildProcess::start(argv, environment(keyboard.sysfs(), keyboard.dev()), error);
    if (child == nullptr || !child->waitForLine("presented", std::chrono::seconds(30))) {
        return nullptr;
    }
    std::string last;
    int still = 0;
    const auto giveUp = Clock::now() + std::chrono::seconds(60);
    while (still < 10 && Clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto state = keyboard.values("state");
        const std::string now = state.count("requests") ? state.at("requests") : "";
        // Over a hundred requests: the arrival, the six profiles and the LED page's preview.
        still = now == last && now.size() >= 3 ? still + 1 : 0;
        last = now;
    }
    return still >= 10 ? std::move(child) : nullptr;
}

void BM_Configurator_IdleCpu(benchmark::State& state) {
    if (!server().running()) {
        state.SkipWithError(server().error().c_str());
        return;
    }
    for (auto _ : state) {
        testing::KbsimProcess keyboard("us");
        auto child = startReading(keyboard, {});
        if (!child) {
            state.SkipWithError("the configurator did not read the keyboard");
            return;
        }
        const double before = cpuSeconds(child->pid());
        const Clock::time_point start = Clock::now();
        std::this_thread::sleep_for(kIdleTime);
        const double used = cpuSeconds(child->pid()) - before;
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["cpu_percent_of_a_core"] = used / wall * 100;
        state.counters["start_and_read_cpu_ms"] = before * 1000;
        child->stop();
    }
}
BENCHMARK(BM_Configurator_IdleCpu)->Unit(benchmark::kSecond)->Iterations(1);

void BM_Configurator_ResidentMemory(benchmark::State& state) {
    if (!server().running()) {
        state.SkipWithError(server().error().c_str());
        return;
    }
    const char* sizes[] = {"ui:2", "ui:1", "ui:0"}; // 1366x768, 1800x1125, 2500x1563
    for (auto _ : state) {
        for (const char* size : sizes) {
            testing::KbsimProcess keyboard("us");
            auto child = startReading(keyboard, {size});
            if (!child) {
                state.SkipWithError("the configurator did not read the keyboard");
                return;
            }
            state.counters[std::string("rss_mb_") + size] = residentMegabytes(child->pid());
            child->stop();
        }
    }
}
BENCHMARK(BM_Configurator_ResidentMemory)->Unit(benchmark::kSecond)->Iterations(1);

// Times (seconds on the monotonic clock) of the reports the host wrote, from line `from` of the
// simulated keyboard's log on.
std::vector<double> requestTimes(const testing::KbsimProcess& keyboard, std::size_t from = 0) {
    std::vector<double> times;
    std::ifstream log(keyboard.logPath());
    std::size_t line = 0;
    for (std::string text; std::getline(log, text); ++line) {
        if (line >= from && text.find(" out ") != std::string::npos) {
            times.push_back(std::stod(text));
        }
    }
    return times;
}

std::size_t logLines(const testing::KbsimProcess& keyboard) {
    std::ifstream log(keyboard.logPath());
    std::size_t lines = 0;
    for (std::string text; std::getline(log, text);) {
        ++lines;
    }
    return lines;
}

// The configurator's passes replayed on a measuring channel against a keyboard of their own,
// for their floors: the arrival (the firmware information read by the about page and the
// firmware check, the set-up, all six profiles, the end of the read) and the save of all six.
struct Floors {
    double arrivalMs = -1;
    double saveMs = -1;
    double saveFinalPauseMs = 100;
};

Floors replayFloors() {
    Floors floors;
    testing::KbsimProcess keyboard("us");
    keyboard.exportRoots();
    MeasuredChannel channel(linkedHidlinkApi(), 0);
    channel.setDebugOutput([](std::string_view) {});
    if (!keyboard.running() || !channel.Open()) {
        return floors;
    }
    keyMapLoader().loadKeyMap(layoutTypeOf(channel.GetVersion()),
                              fs::path(LUMETTA_STAGE_DIR) / "Skins" / "1366x768/", nullptr);
    auto store = std::make_unique<ProfileStore>();
    auto saved = std::make_unique<ProfileStore>();
    resetProfileStore(*store, true);
    DeviceSession session(channel, *store, *saved);
    channel.floor = {};
    for (int reader = 0; reader < 2; ++reader) {
        FirmwareInfoBlock info{};
        FirmwareRecordBlock record{};
        std::uint32_t index = 0;
        channel.ReadFirmwareInfo(info);
        channel.ReadFirmwareRecord(0, record);
        channel.ReadFirmwareVersionIndex(index);
        channel.ReadFirmwareRecord(static_cast<std::uint8_t>(index), record);
    }
    session.setUpArrival();
    session.readProfilesFromKeyboard(DeviceSession::ALL_PROFILES);
    session.finishLoad(DeviceSession::ALL_PROFILES);
    floors.arrivalMs = std::chrono::duration<double, std::milli>(channel.floor).count();
    channel.floor = {};
    session.saveToKeyboard();
    floors.saveMs = std::chrono::duration<double, std::milli>(channel.floor).count();
    return floors;
}

// Arrival to the LED page ready: from the first request of the arrival to the last one before
// the keyboard hears nothing for a second, less the loading window's 1000 ms and 100 ms.
void BM_Configurator_ArrivalToLedPage_Ratio(benchmark::State& state) {
    if (!server().running()) {
        state.SkipWithError(server().error().c_str());
        return;
    }
    for (auto _ : state) {
        const Floors floors = replayFloors();
        testing::KbsimProcess keyboard("us");
        auto child = startReading(keyboard, {});
        if (!child || floors.arrivalMs <= 0) {
            state.SkipWithError("the configurator did not read the keyboard");
            return;
        }
        const std::vector<double> times = requestTimes(keyboard);
        const double span = (times.back() - times.front()) * 1000 - 1100;
        state.counters["arrival_less_waits_ms"] = span;
        state.counters["floor_ms"] = floors.arrivalMs;
        state.counters["requests"] = static_cast<double>(times.size());
        state.counters["ratio"] = span / floors.arrivalMs;

        // Saving all six: the LED page's save button, the files and then the keyboard.
        const std::size_t before = logLines(keyboard);
        std::string ids;
        server().xdotool({"search", "--name", "^Wrenfield_Lumetta_configure$"}, &ids);
        std::string shell;
        server().xdotool({"getwindowgeometry", "--shell", ids.substr(0, ids.find('\n'))}, &shell);
        int x = 0, y = 0;
        std::istringstream fields(shell);
        for (std::string field; std::getline(fields, field);) {
            if (field.starts_with("X=")) {
                x = std::stoi(field.substr(2));
            } else if (field.starts_with("Y=")) {
                y = std::stoi(field.substr(2));
            }
        }
        server().xdotool({"mousemove", std::to_string(x + 138), std::to_string(y + 666)});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        server().xdotool({"click", "1"});
        std::size_t seen = 0;
        int still = 0;
        const auto giveUp = Clock::now() + std::chrono::seconds(60);
        while (still < 10 && Clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const std::size_t now = requestTimes(keyboard, before).size();
            still = now == seen && now > 100 ? still + 1 : 0;
            seen = now;
        }
        const std::vector<double> saving = requestTimes(keyboard, before);
        if (saving.size() < 100) {
            state.SkipWithError("the save did not reach the keyboard");
            return;
        }
        // The last request is the return to the current profile; the pass's final 100 ms
        // pause comes after it.
        const double saveFloor = floors.saveMs - floors.saveFinalPauseMs;
        const double saveSpan = (saving.back() - saving.front()) * 1000;
        state.counters["save_ms"] = saveSpan;
        state.counters["save_floor_ms"] = saveFloor;
        state.counters["save_ratio"] = saveSpan / saveFloor;
        child->stop();
    }
}
BENCHMARK(BM_Configurator_ArrivalToLedPage_Ratio)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
