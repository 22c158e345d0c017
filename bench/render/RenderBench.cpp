// CPU side of a frame: recording mesh draws into batches and laying out UI text.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/HighlightBound.h"
#include "platform/render/MeshBatcher.h"
#include "platform/render/TextLayout.h"

using namespace sf;
using namespace sf::render;

namespace {

// A shop frame: mostly notes and goods of a few kinds, interleaved as a scene walk would
// produce them.
void BM_BatchFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    MeshBatcher batcher;
    MeshInstance inst{};
    const BatchKey keys[4] = {{false, Primitive::Box, 0}, {false, Primitive::Sphere, 0}, {false, Primitive::Box, 5},
                              {true, Primitive::Box, 0}};
    for (auto _ : state) {
        batcher.clear();
        for (int i = 0; i < count; ++i) {
            inst.model[12] = static_cast<float>(i);
            batcher.add(keys[(i / 16) % 4], inst);  // runs of 16 like a stack of notes
        }
        batcher.finalize();
        benchmark::DoNotOptimize(batcher.instances().data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_BatchFrame)->Arg(1000)->Arg(10000);

// Whether the highlight can show on each faceted instance of a shop's view: the game's light
// and camera, a floor slab, counters and crates turned about the vertical at random, and small
// tipped boxes (goods in a hand). Per instance.
void BM_HighlightBound(benchmark::State& state) {
    Camera camera;
    camera.rotation = Quat::euler({55, 0, 0});
    camera.fovY = 50;
    camera.position = Vec3{0, 0, 2} - (camera.rotation * Vec3::forward()) * 17.7f;
    HighlightBound bound(camera.eyePosition(), Vec3{-0.4f, 1.f, -0.75f}.normalized(), {0.75f, 0.70f, 0.63f},
                         {0.37f, 0.37f, 0.42f}, {0.1f, 0.15f, 0.22f}, 0.85f);
    bound.setView(camera.projectionMatrix(540.f / 960.f) * camera.viewMatrix());
    struct Item {
        Primitive primitive;
        MeshInstance inst;
    };
    std::vector<Item> items;
    auto add = [&](Primitive p, Vec3 at, Quat turn, Vec3 size, Vec3 colour) {
        const Mat4 m = Mat4::trs(at, turn, size);
        Item it{p, {}};
        std::copy(m.m, m.m + 16, it.inst.model);
        it.inst.color[0] = colour.x;
        it.inst.color[1] = colour.y;
        it.inst.color[2] = colour.z;
        items.push_back(it);
    };
    add(Primitive::Box, {0, -0.1f, 1}, Quat::identity(), {18.4f, 0.2f, 18.4f}, {0.91f, 0.84f, 0.72f});
    for (int i = 0; i < 60; ++i) {
        const float x = static_cast<float>(i % 8) * 2.f - 7.f, z = static_cast<float>(i / 8) * 2.f - 6.f;
        add(Primitive::Box, {x, 0.5f, z}, Quat::euler({0, static_cast<float>(i * 37 % 90), 0}), {1.5f, 1, 0.8f},
            {0.3f, 0.2f, 0.1f});
    }
    for (int i = 0; i < 20; ++i)
        add(Primitive::Box, {static_cast<float>(i) * 0.5f - 5, 1.5f, 2}, Quat::euler({static_cast<float>(i * 13), 20, 0}),
            {0.3f, 0.3f, 0.3f}, {0.6f, 0.3f, 0.1f});
    add(Primitive::Plane, {2, 0.01f, 3}, Quat::identity(), {2, 1, 2}, {0.9f, 0.8f, 0.4f});
    int shown = 0;
    for (auto _ : state) {
        shown = 0;
        for (const Item& it : items)
            shown += bound.mayShow(it.primitive, it.inst.model, {it.inst.color[0], it.inst.color[1], it.inst.color[2]});
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = shown;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items.size()));
}
BENCHMARK(BM_HighlightBound);

void BM_LayoutHudText(benchmark::State& state) {
    Font font;
    if (!font.load(kDefaultFontPath)) {
        state.SkipWithError("font missing");
        return;
    }
    GlyphAtlas atlas(1024);
    std::vector<GlyphQuad> quads;
    for (auto _ : state) {
        quads.clear();
        layoutText(font, atlas, "Shopfloor  $ 12,480  Day 3", {20, 20}, 24, {HAlign::Center, VAlign::Middle}, quads);
        benchmark::DoNotOptimize(quads.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(quads.size()));
}
BENCHMARK(BM_LayoutHudText);

}  // namespace

BENCHMARK_MAIN();
