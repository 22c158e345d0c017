// Mesh build time for shop-sized floors, and a 200-agent crowd stepped at 60 frames/s with
// every agent given its destination every frame, as game code does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/nav/Crowd.h"
#include "platform/nav/NavMesh.h"

namespace {

using sf::Vec3;
using namespace sf::nav;

// Deterministic LCG so every run lays out and sends the agents the same way.
struct Rng {
    std::uint32_t state = 12345;
    float next01() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
    float range(float lo, float hi) { return lo + (hi - lo) * next01(); }
};

// A floor of `side` x `side` units: rows of shelves, desks and machines scattered around,
// about `obstacles` boxes in total, and walls around a back room.
void addShopFloor(NavMesh& mesh, float side, int obstacles) {
    const float h = side * 0.5f;
    mesh.addWalkable({{0, -0.1f, 0}, {side, 0.2f, side}, 0});
    Rng rng;
    // Back room wall with a door gap.
    mesh.addObstacle({{-h * 0.5f - 1.5f, 1.5f, h * 0.6f}, {h - 3.f, 3.f, 0.3f}, 0});
    mesh.addObstacle({{h * 0.5f + 1.5f, 1.5f, h * 0.6f}, {h - 3.f, 3.f, 0.3f}, 0});
    for (int i = 2; i < obstacles; ++i) {
        const Vec3 c{rng.range(-h + 2, h - 2), 0, rng.range(-h + 2, h * 0.6f - 2)};
        const bool shelf = i % 3 == 0;
        const Vec3 size = shelf ? Vec3{0.8f, 2.2f, rng.range(3, 6)} : Vec3{rng.range(0.8f, 2), 1, rng.range(0.8f, 2)};
        mesh.addObstacle({{c.x, size.y * 0.5f, c.z}, size, shelf ? 0.f : rng.range(0, 90)});
    }
}

void BM_BuildMesh(benchmark::State& state) {
    const float side = static_cast<float>(state.range(0));
    NavMesh mesh;
    addShopFloor(mesh, side, static_cast<int>(state.range(1)));
    int polygons = 0;
    for (auto _ : state) {
        if (!mesh.build()) state.SkipWithError("build failed");
        polygons = mesh.lastBuild().polygons;
    }
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_BuildMesh)->Args({40, 50})->Args({60, 80})->Unit(benchmark::kMillisecond);

void BM_CrowdUpdate(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const float side = 40, h = side * 0.5f;
    NavMesh mesh;
    addShopFloor(mesh, side, 50);
    if (!mesh.build()) {
        state.SkipWithError("build failed");
        return;
    }
    Crowd crowd(mesh);
    Rng rng;
    std::vector<AgentId> agents;
    std::vector<Vec3> targets;
    auto randomPoint = [&] {
        for (;;) {
            Vec3 p{rng.range(-h + 1, h - 1), 0, rng.range(-h + 1, h - 1)};
            if (auto q = mesh.nearestPoint(p, {0.5f, 1, 0.5f})) return *q;
        }
    };
    while (static_cast<int>(agents.size()) < count) {
        if (AgentId a = crowd.addAgent(randomPoint())) {
            agents.push_back(a);
            targets.push_back(randomPoint());
        }
    }
    const float dt = 1.f / 60.f;
    auto frame = [&] {
        for (size_t i = 0; i < agents.size(); ++i) {
            if (crowd.arrived(agents[i])) targets[i] = randomPoint();
            crowd.setDestination(agents[i], targets[i]);
        }
        crowd.update(dt);
    };
    for (int i = 0; i < 120; ++i) frame();  // past the initial burst of path requests
    for (auto _ : state) frame();
    int moving = 0;
    for (AgentId a : agents) moving += crowd.hasPath(a) ? 1 : 0;
    state.counters["moving"] = moving;
}
BENCHMARK(BM_CrowdUpdate)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
