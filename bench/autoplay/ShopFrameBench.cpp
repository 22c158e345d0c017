// The shipped shops under autoplay: a game from the boot scene, with a save whose level counter
// names the shop (2 the first, 3 the second), plays a warm-up minute,
// then each iteration is one game frame at 60 fps with the autoplayer's work around it.
// Counters: the frame profile's p50 / p99 / max of the timed frames (frame logic, no drawing)
// and the speed against real time. A run of --benchmark_min_time is capped by the game time
// the shop can be played for, so the frame count is fixed: 36,000 frames (10 game minutes).
// Also counted: heap allocations per game second of the timed frames, the game's and the
// autoplayer's apart. SF_ALLOC_BACKTRACE=1 prints the most frequent call stacks of those
// allocations (addresses as binary(+offset): `addr2line -Cfipe <binary> <offset>...` names them).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/shopfloor/Install.h"
#include "autoplay/Autoplayer.h"
#include "platform/sim/Simulation.h"
#include "platform/store/PreferenceStore.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/AllocationStacks.h"

namespace {

using namespace sf;

constexpr int kFps = 60;
constexpr int kWarmUpFrames = 60 * kFps;
constexpr int kTimedFrames = 600 * kFps;

// A save whose level counter names the shop, as a player reaches it; removed at the end.
struct SaveAtLevel {
    std::string path;
    explicit SaveAtLevel(int level)
        : path((std::filesystem::temp_directory_path() /
                ("sf_shop_bench_" + std::to_string(::getpid()) + "_" + std::to_string(level) + ".db"))
                   .string()) {
        std::string note;
        auto prefs = PreferenceStore::openFile(path, &note);
        if (prefs) prefs->setInt("Level", level);
    }
    ~SaveAtLevel() {
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix, ec);
    }
};

void shopUnderAutoplay(benchmark::State& state, int level) {
    app::installGame();
    SaveAtLevel save(level);
    SimOptions o;
    o.session.contentDir = SF_CONTENT_DIR;
    o.session.prefsFile = save.path;
    o.session.seed = 1;
    o.fps = kFps;
    o.profileFile = "unused";  // the profiler is created; its file is never written here
    Simulation sim(o);
    if (sim.setup() != 0) {
        state.SkipWithError("the shipped content does not open");
        return;
    }
    autoplay::Autoplayer player(sim.runtime());
    player.addShopTasks();
    long autoplayAllocs = 0;
    bool counting = false;
    auto counted = [&](auto&& fn) {
        const long before = test::allocationCount();
        fn();
        if (counting) autoplayAllocs += test::allocationCount() - before;
    };
    sim.beforeFrame = [&](Simulation&) { counted([&] { player.beforeFrame(); }); };
    sim.afterFrame = [&](Simulation&) { counted([&] { player.afterFrame(); }); };
    for (int i = 0; i < kWarmUpFrames; ++i) sim.step();
    const size_t from = sim.profiler()->frames();
    const bool trace = std::getenv("SF_ALLOC_BACKTRACE") != nullptr;
    std::unique_ptr<test::AllocationStacks> stacks;
    if (trace) {
        stacks = std::make_unique<test::AllocationStacks>();
        stacks->start();
    }
    counting = true;
    const long allocsBefore = test::allocationCount();
    for (auto _ : state) sim.step();
    const long allocs = test::allocationCount() - allocsBefore;
    counting = false;
    if (stacks) {
        stacks->stop();
        stacks->print(40);
    }
    const double gameSeconds = double(state.iterations()) / kFps;
    state.counters["game_allocs_per_s"] = double(allocs - autoplayAllocs) / gameSeconds;
    state.counters["autoplay_allocs_per_s"] = double(autoplayAllocs) / gameSeconds;
    const FrameProfiler::Stats t = sim.profiler()->totalStats(from);
    state.counters["p50_us"] = t.p50;
    state.counters["p99_us"] = t.p99;
    state.counters["max_us"] = t.max;
    state.counters["mean_us"] = t.mean;
    // Game seconds per wall second, from the mean frame.
    state.counters["x_real_time"] = t.mean > 0 ? 1e6 / (t.mean * kFps) : 0;
    player.detach();
}

void BM_FirstShopAutoplayFrame(benchmark::State& state) { shopUnderAutoplay(state, 2); }
BENCHMARK(BM_FirstShopAutoplayFrame)->Iterations(kTimedFrames)->Unit(benchmark::kMicrosecond);

void BM_SecondShopAutoplayFrame(benchmark::State& state) { shopUnderAutoplay(state, 3); }
BENCHMARK(BM_SecondShopAutoplayFrame)->Iterations(kTimedFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
