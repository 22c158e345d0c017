// Tween costs: advancing many live tweens per frame, start + complete churn, and what the
// inline callback storage saves over std::function.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "tests/support/AllocationCounter.h"
#include "platform/scene/Runtime.h"
#include "platform/tween/Tweens.h"

namespace sf {
namespace {

std::vector<SceneObject*> makeObjects(Runtime& rt, int n) {
    std::vector<SceneObject*> v;
    v.reserve(size_t(n));
    for (int i = 0; i < n; ++i) v.push_back(rt.createObject("Item"));
    return v;
}

// One frame's tween step with n live move tweens (endless, so they stay live).
void BM_AdvanceLiveMoves(benchmark::State& state) {
    Runtime rt;
    TweenSystem tweens(rt);
    const int n = int(state.range(0));
    auto objects = makeObjects(rt, n);
    for (int i = 0; i < n; ++i)
        moveTo(*objects[size_t(i)], {float(i), 1, 2}, 1.f + float(i % 7) * 0.1f).setLoops(-1, LoopType::Yoyo);
    tweens.tweens(1.f / 60);
    long allocs = test::allocationCount();
    for (auto _ : state) tweens.tweens(1.f / 60);
    state.counters["allocs/frame"] =
        benchmark::Counter(double(test::allocationCount() - allocs), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * n);
    rt.removeSystem(&tweens);
}
BENCHMARK(BM_AdvanceLiveMoves)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same 10,000 with update callbacks and a jump ease, through the whole runtime frame.
void BM_RuntimeFrameWithLiveJumps(benchmark::State& state) {
    Runtime rt;
    TweenSystem tweens(rt);
    const int n = int(state.range(0));
    auto objects = makeObjects(rt, n);
    float sink = 0;
    for (int i = 0; i < n; ++i)
        jumpTo(*objects[size_t(i)], {float(i), 0, 2}, 1.f, 2, 1.f)
            .setLoops(-1, LoopType::Yoyo)
            .setEase(Ease::InOutSine)
            .onUpdate([&sink, i] { sink += float(i); });
    rt.frame(1.f / 60);
    for (auto _ : state) rt.frame(1.f / 60);
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * n);
    rt.removeSystem(&tweens);
}
BENCHMARK(BM_RuntimeFrameWithLiveJumps)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Start n one-frame moves with two callbacks each, then one step completes them all (and the
// next step's sweep recycles them).
void BM_StartCompleteChurn(benchmark::State& state) {
    Runtime rt;
    TweenSystem tweens(rt);
    const int n = int(state.range(0));
    auto objects = makeObjects(rt, n);
    int done = 0;
    auto round = [&] {
        for (int i = 0; i < n; ++i) {
            Vec3 target{float(i), 1, 0};
            moveTo(*objects[size_t(i)], target, 0.01f)
                .setEase(Ease::OutBack)
                .onUpdate([&done, target] { done += target.y > 2; })
                .onComplete([&done] { ++done; });
        }
        tweens.tweens(1.f / 60);
    };
    round();
    round();
    long allocs = test::allocationCount();
    for (auto _ : state) round();
    state.counters["allocs/start"] =
        benchmark::Counter(double(test::allocationCount() - allocs) / n, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * n);
    benchmark::DoNotOptimize(done);
    rt.removeSystem(&tweens);
}
BENCHMARK(BM_StartCompleteChurn)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A sequence per object (jump, joined turn, callback), started and played out.
void BM_SequenceChurn(benchmark::State& state) {
    Runtime rt;
    TweenSystem tweens(rt);
    const int n = int(state.range(0));
    auto objects = makeObjects(rt, n);
    int done = 0;
    auto round = [&] {
        for (int i = 0; i < n; ++i) {
            SceneObject& o = *objects[size_t(i)];
            Sequence s = makeSequence(o);
            s.append(jumpTo(o, {float(i), 0, 1}, 1, 1, 0.02f))
                .join(rotateTo(o, {0, 90, 0}, 0.02f))
                .appendCallback([&done] { ++done; });
        }
        tweens.tweens(1.f / 60);
        tweens.tweens(1.f / 60);
    };
    round();
    round();
    long allocs = test::allocationCount();
    for (auto _ : state) round();
    state.counters["allocs/seq"] =
        benchmark::Counter(double(test::allocationCount() - allocs) / n, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * n);
    benchmark::DoNotOptimize(done);
    rt.removeSystem(&tweens);
}
BENCHMARK(BM_SequenceChurn)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Storing and calling a callback with a 24-byte capture: inline storage against
// std::function (which puts captures over 16 bytes on the heap).
template <class Fn>
void BM_CallbackStorage(benchmark::State& state) {
    std::vector<Fn> slots(1024);
    int sum = 0;
    size_t k = 0;
    for (auto _ : state) {
        Vec3 v{1, 2, 3};
        int* out = &sum;
        slots[k & 1023] = Fn([out, v] { *out += int(v.x); });
        slots[k & 1023]();
        ++k;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_CallbackStorage<TweenCallback>);
BENCHMARK(BM_CallbackStorage<std::function<void()>>);

}  // namespace
}  // namespace sf

BENCHMARK_MAIN();
