// Costs of the runtime core: the per-frame walk, hook list upkeep, routine resumption and
// template cloning.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/scene/Runtime.h"
#include "platform/scene/Template.h"

namespace sf {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Ticker : Component {
    int frames = 0;
    void onFrame() { ++frames; }
};

struct Host : Component {};

struct Part : Component {
    Ref<SceneObject> anchor;
    Ref<Part> next;
    float weight = 1;
    int frames = 0;
    void onFrame() { ++frames; }
    static void describe(TypeBuilder<Part>& b) {
        b.field<&Part::anchor>("anchor");
        b.field<&Part::next>("next");
        b.field<&Part::weight>("weight");
    }
};

// Deactivating N listed components in their listing order, then activating them again: the
// hook lists' removals, which must cost O(1) each, not a compaction of the list per removal.
void DeactivateAndReactivateListedComponents(benchmark::State& state) {
    Runtime rt;
    const int n = int(state.range(0));
    std::vector<SceneObject*> objects;
    for (int i = 0; i < n; ++i) {
        objects.push_back(rt.createObject("t"));
        objects.back()->addComponent<Ticker>();
    }
    for (int i = 0; i < 3; ++i) rt.frame(kFrame);
    for (auto _ : state) {
        for (SceneObject* o : objects) o->setActive(false);
        for (SceneObject* o : objects) o->setActive(true);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(DeactivateAndReactivateListedComponents)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// N objects with an onFrame component destroyed in one frame: the end of frame removes them
// all from the hook list, which must cost O(N) in all, not a compaction per removal. Timed:
// the destroy calls and the frame that frees them (making the objects is not).
// The n objects are roots, or children of one parent that stays (`underParent`).
void destroyMany(benchmark::State& state, bool underParent) {
    Runtime rt;
    const int n = int(state.range(0));
    SceneObject* parent = underParent ? rt.createObject("parent") : nullptr;
    std::vector<SceneObject*> objects;
    objects.reserve(size_t(n));
    for (auto _ : state) {
        state.PauseTiming();
        objects.clear();
        for (int i = 0; i < n; ++i) {
            objects.push_back(rt.createObject("t", parent));
            objects.back()->addComponent<Ticker>();
        }
        rt.frame(kFrame);
        state.ResumeTiming();
        for (SceneObject* o : objects) rt.destroy(o);
        rt.frame(kFrame);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
void DestroyManyInOneFrame(benchmark::State& state) { destroyMany(state, false); }
void DestroyManyChildrenInOneFrame(benchmark::State& state) { destroyMany(state, true); }
BENCHMARK(DestroyManyInOneFrame)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(DestroyManyChildrenInOneFrame)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);

Routine waitOneFrameForever() {
    for (;;) co_await nextFrame();
}

// One frame of a scene of N components that use onFrame.
void FrameOfOnFrameComponents(benchmark::State& state) {
    Runtime rt;
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) rt.createObject("t")->addComponent<Ticker>();
    for (int i = 0; i < 3; ++i) rt.frame(kFrame);
    for (auto _ : state) rt.frame(kFrame);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(FrameOfOnFrameComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One frame with N live routines, each resumed once and waiting for the next frame.
void FrameOfWaitingRoutines(benchmark::State& state) {
    Runtime rt;
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) rt.createObject("h")->addComponent<Host>()->startRoutine(waitOneFrameForever());
    for (int i = 0; i < 3; ++i) rt.frame(kFrame);
    for (auto _ : state) rt.frame(kFrame);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(FrameOfWaitingRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A template of 10 objects (a root with a chain of 9 descendants), each with a component
// that links the root and the next part.
Template* makeTemplate(Runtime& rt) {
    SceneObject* root = rt.createTemplateObject("crate");
    std::vector<Part*> parts{root->addComponent<Part>()};
    SceneObject* parent = root;
    for (int i = 1; i < 10; ++i) {
        parent = rt.createTemplateObject("part", parent);
        parts.push_back(parent->addComponent<Part>());
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        parts[i]->anchor = root;
        parts[i]->next = parts[(i + 1) % parts.size()];
    }
    return new Template("crate.template", root);
}

void InstantiateAndDestroyTemplate(benchmark::State& state) {
    Runtime rt;
    Template* t = makeTemplate(rt);
    for (auto _ : state) {
        SceneObject* o = rt.instantiate(*t);
        benchmark::DoNotOptimize(o);
        rt.destroyImmediate(o);
    }
    state.SetItemsProcessed(state.iterations());
    delete t;
}
BENCHMARK(InstantiateAndDestroyTemplate)->Unit(benchmark::kMicrosecond);

// The same through deferred destruction, one clone per frame.
void InstantiateAndDestroyTemplatePerFrame(benchmark::State& state) {
    Runtime rt;
    Template* t = makeTemplate(rt);
    for (auto _ : state) {
        rt.destroy(rt.instantiate(*t));
        rt.frame(kFrame);
    }
    state.SetItemsProcessed(state.iterations());
    delete t;
}
BENCHMARK(InstantiateAndDestroyTemplatePerFrame)->Unit(benchmark::kMicrosecond);

// Following N Refs to live objects of one runtime in scattered order: the lookup every link
// read pays (space, slot, generation).
void ResolveRefs(benchmark::State& state) {
    Runtime rt;
    const int n = int(state.range(0));
    std::vector<Ref<SceneObject>> refs;
    for (int i = 0; i < n; ++i) refs.push_back(rt.createObject("r"));
    for (size_t i = 0; i < refs.size(); ++i) std::swap(refs[i], refs[(i * 7919) % refs.size()]);
    for (auto _ : state) {
        size_t alive = 0;
        for (const Ref<SceneObject>& r : refs) alive += r.get() != nullptr;
        benchmark::DoNotOptimize(alive);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(ResolveRefs)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sf

BENCHMARK_MAIN();
