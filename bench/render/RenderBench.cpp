// CPU side of a frame: recording mesh draws into batches and laying out UI text.
#include <benchmark/benchmark.h>

#include <vector>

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
