// The shipped shops under autoplay: a game from the boot scene, with a save whose level counter
// names the shop (2 the first, 3 the second), plays a warm-up minute,
// then each iteration is one game frame at 60 fps with the autoplayer's work around it.
// Counters: p50 / p99 / max of the timed frames (frame logic, no drawing) and the speed
// against real time. A frame is timed around the whole step (the game's frame with the
// autoplayer's work before and after it) and nothing inside it: the runtime is given no frame
// profile, whose laps between the sections (a few dozen readings of the clock a frame) would be
// timed as part of the frame. A run of --benchmark_min_time is capped by the game time
// the shop can be played for, so the frame count is fixed: 36,000 frames (10 game minutes).
// The machine's noise (other processes, interrupts, a core's clock) lands on random frames, so
// the game is then played twice more from the same boot and seed: every frame does the same
// work each time, and the least of the three times of each frame is the frame's own cost
// (`least3_*` counters; SF_BENCH_ROUNDS=N plays N in all, 1 only the timed one).
// Also counted: heap allocations per game second of the timed frames, the game's and the
// autoplayer's apart, read outside the timed span but for the autoplayer's share, which the
// first play reads around its two calls (a few instructions a frame; the replays do not).
// SF_ALLOC_BACKTRACE=1 prints the most frequent call stacks of those allocations (addresses as
// binary(+offset): `addr2line -Cfipe <binary> <offset>...` names them).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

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

// Every play of a shop: the shipped content from the boot, seed 1, 60 fps, no frame profile.
SimOptions shopOptions(const SaveAtLevel& save) {
    SimOptions o;
    o.session.contentDir = SF_CONTENT_DIR;
    o.session.prefsFile = save.path;
    o.session.seed = 1;
    o.fps = kFps;
    return o;
}

// One game frame, timed as one row of `clock` (which charges it all to one section). The heap
// allocations made in it are added to `*allocs` and tallied by `stacks`, outside the timed span
// and apart from the clock's own list of rows, which grows as it will.
void timedStep(Simulation& sim, FrameProfiler& clock, long* allocs = nullptr,
               test::AllocationStacks* stacks = nullptr) {
    const long before = allocs ? test::allocationCount() : 0;
    clock.beginRow();
    sim.step();
    clock.lap(FrameProfiler::Other);
    if (allocs) *allocs += test::allocationCount() - before;
    if (stacks) stacks->stop();
    clock.endRow();
    if (stacks) stacks->start();
}

// One more play of the shop from the boot, as the timed one; the per-frame totals of its
// frames after the warm-up, in nanoseconds (empty when the content does not open).
std::vector<uint64_t> replayFrames(int level, size_t frames) {
    SaveAtLevel save(level);
    Simulation sim(shopOptions(save));
    if (sim.setup() != 0) return {};
    autoplay::Autoplayer player(sim.runtime());
    player.addShopTasks();
    sim.beforeFrame = [&](Simulation&) { player.beforeFrame(); };
    sim.afterFrame = [&](Simulation&) { player.afterFrame(); };
    for (int i = 0; i < kWarmUpFrames; ++i) sim.step();
    FrameProfiler clock;
    for (size_t i = 0; i < frames; ++i) timedStep(sim, clock);
    std::vector<uint64_t> ns;
    for (size_t i = 0; i < clock.frames(); ++i) ns.push_back(clock.total(i));
    player.detach();
    return ns;
}

// p50 / p99 (nearest rank) and mean of `ns`, in microseconds.
void reportFrames(benchmark::State& state, const std::string& prefix, std::vector<uint64_t> ns) {
    if (ns.empty()) return;
    const FrameProfiler::Stats t = FrameProfiler::statsOf(ns);
    state.counters[prefix + "p50_us"] = t.p50;
    state.counters[prefix + "p99_us"] = t.p99;
    state.counters[prefix + "mean_us"] = t.mean;
    state.counters[prefix + "x_real_time"] = t.mean > 0 ? 1e6 / (t.mean * kFps) : 0;
}

bool timedPlay(benchmark::State& state, int level, std::vector<uint64_t>& frames);

void shopUnderAutoplay(benchmark::State& state, int level) {
    app::installGame();
    std::vector<uint64_t> least;
    if (!timedPlay(state, level, least)) return;
    // The replays come after the timed game is gone: the game's instance links are one per
    // process.
    const char* roundsText = std::getenv("SF_BENCH_ROUNDS");
    const int rounds = roundsText ? std::max(1, std::atoi(roundsText)) : 3;
    for (int r = 1; r < rounds; ++r) {
        const std::vector<uint64_t> again = replayFrames(level, least.size());
        if (again.size() != least.size()) {
            state.SkipWithError("a replay of the shop played a different number of frames");
            return;
        }
        for (size_t i = 0; i < least.size(); ++i) least[i] = std::min(least[i], again[i]);
    }
    if (rounds > 1) reportFrames(state, "least" + std::to_string(rounds) + "_", std::move(least));
}

bool timedPlay(benchmark::State& state, int level, std::vector<uint64_t>& frames) {
    SaveAtLevel save(level);
    Simulation sim(shopOptions(save));
    if (sim.setup() != 0) {
        state.SkipWithError("the shipped content does not open");
        return false;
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
    FrameProfiler clock;
    const bool trace = std::getenv("SF_ALLOC_BACKTRACE") != nullptr;
    std::unique_ptr<test::AllocationStacks> stacks;
    if (trace) {
        stacks = std::make_unique<test::AllocationStacks>();
        stacks->start();
    }
    counting = true;
    long allocs = 0;
    for (auto _ : state) timedStep(sim, clock, &allocs, stacks.get());
    counting = false;
    if (stacks) {
        stacks->stop();
        stacks->print(40);
    }
    const double gameSeconds = double(state.iterations()) / kFps;
    state.counters["game_allocs_per_s"] = double(allocs - autoplayAllocs) / gameSeconds;
    state.counters["autoplay_allocs_per_s"] = double(autoplayAllocs) / gameSeconds;
    const FrameProfiler::Stats t = clock.totalStats();
    state.counters["p50_us"] = t.p50;
    state.counters["p99_us"] = t.p99;
    state.counters["max_us"] = t.max;
    state.counters["mean_us"] = t.mean;
    // Game seconds per wall second, from the mean frame.
    state.counters["x_real_time"] = t.mean > 0 ? 1e6 / (t.mean * kFps) : 0;
    player.detach();
    for (size_t i = 0; i < clock.frames(); ++i) frames.push_back(clock.total(i));
    return true;
}

void BM_FirstShopAutoplayFrame(benchmark::State& state) { shopUnderAutoplay(state, 2); }
BENCHMARK(BM_FirstShopAutoplayFrame)->Iterations(kTimedFrames)->Unit(benchmark::kMicrosecond);

void BM_SecondShopAutoplayFrame(benchmark::State& state) { shopUnderAutoplay(state, 3); }
BENCHMARK(BM_SecondShopAutoplayFrame)->Iterations(kTimedFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
