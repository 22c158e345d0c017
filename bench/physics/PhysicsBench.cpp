// Per-step cost of the collision world with a busy shop: 1,000 moving colliders (moved every
// step) and ~100 trigger zones, plus character moves and queries.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace sf::physics {
namespace {

// Builds a crowded collision world from a fixed seed and times three uses of it: stepping while
// colliders move, sliding a character, and spatial queries. Each benchmark constructs its own
// Scene, so nothing carries over between them. The movers and home lists run in parallel by index,
// and moveAll places each mover relative to its home. Only the stepping benchmark moves the crowd;
// the other two step the world once after setup and then measure against colliders standing still.
struct Scene {
    PhysicsWorld world;
    std::vector<ColliderId> movers;
    std::vector<Vec3> home;
    std::vector<ColliderId> walkers;
    float extent;

    Scene(int moverCount, int triggerCount, float halfSize) : extent(halfSize) {
        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> pos(-halfSize, halfSize);
        ColliderDesc floor;
        floor.shape = ColliderShape::box({2 * halfSize + 10, 1, 2 * halfSize + 10});
        // Half the box's height of 1, so the floor's top lies at y = 0, the level the other
        // colliders are placed from.
        floor.pose.position = {0, -0.5f, 0};
        world.create(floor);
        for (int i = 0; i < 200; ++i) {  // shelves, desks and walls
            ColliderDesc d;
            d.shape = ColliderShape::box({2, 1.5f, 0.6f});
            d.pose.position = {pos(rng), 0.75f, pos(rng)};
            d.pose.rotation = Quat::euler({0, 90.0f * static_cast<float>(i % 2), 0});
            world.create(d);
        }
        for (int i = 0; i < triggerCount; ++i) {  // station and door zones
            ColliderDesc d;
            d.shape = ColliderShape::box({3, 2, 3});
            d.pose.position = {pos(rng), 1, pos(rng)};
            d.isTrigger = true;
            d.userValue = static_cast<std::uint64_t>(i);
            world.create(d);
        }
        for (int i = 0; i < moverCount; ++i) {  // customers carry capsules, items are boxes
            ColliderDesc d;
            d.kind = ColliderKind::Moving;
            // The offsets lift each shape by half its height, so a mover's position is at its
            // base. Indices divisible by 3 become boxes: 0, 3, 6 and so on.
            d.shape = i % 3 ? ColliderShape::capsule(0.3f, 1.7f, Axis::Y, {0, 0.85f, 0})
                            : ColliderShape::box({0.4f, 0.4f, 0.4f}, {0, 0.2f, 0});
            home.push_back({pos(rng), 0, pos(rng)});
            d.pose.position = home.back();
            d.userValue = static_cast<std::uint64_t>(10000 + i);
            movers.push_back(world.create(d));
        }
    }

    // Everyone walks a small circle around its home spot, a few centimetres per step.
    void moveAll(int step) {
        float t = static_cast<float>(step) * 0.02f;
        for (std::size_t i = 0; i < movers.size(); ++i) {
            // The index shifts the phase, so movers are spread around their circles. A step adds
            // 0.02 * 0.8 = 0.016 radians, about 0.032 units at radius 2.
            float a = t * 0.8f + static_cast<float>(i);
            world.setPosition(movers[i], home[i] + Vec3{std::cos(a), 0, std::sin(a)} * 2.0f);
        }
    }
};

void BM_StepWithTriggers(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 30.0f);
    int step = 0;
    for (int i = 0; i < 200; ++i) {  // warm up pair caches and pools
        scene.moveAll(step++);
        scene.world.step();
    }
    std::size_t events = 0;
    for (auto _ : state) {
        // The count continues from the warm-up, so no mover jumps when timing starts. Moving the
        // colliders is part of the measured time.
        scene.moveAll(step++);
        events += scene.world.step().size();
    }
    state.counters["events/step"] = benchmark::Counter(static_cast<double>(events) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_StepWithTriggers)->Args({1000, 100})->Args({1000, 0})->Args({200, 100})->Args({3000, 300})
    ->Unit(benchmark::kMicrosecond);

void BM_CharacterMove(benchmark::State& state) {
    Scene scene(1000, 100, 30.0f);
    ColliderId player = scene.world.createCharacter({}, {0, 0.1f, 0});
    scene.world.step();
    int frame = 0;
    for (auto _ : state) {
        // Turning 0.01 radians per 0.1 units travelled gives an unobstructed circle of radius 10,
        // well inside the floor.
        float a = static_cast<float>(frame++) * 0.01f;
        // 6 units/s at 60 frames/s with gravity, turning slowly so it meets walls and people.
        benchmark::DoNotOptimize(scene.world.move(player, Vec3{std::cos(a) * 0.1f, -0.05f, std::sin(a) * 0.1f}));
    }
}
BENCHMARK(BM_CharacterMove)->Unit(benchmark::kMicrosecond);

void BM_Queries(benchmark::State& state) {
    Scene scene(1000, 100, 30.0f);
    scene.world.step();
    std::vector<OverlapHit> hits;
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> pos(-30, 30);
    for (auto _ : state) {
        Vec3 p{pos(rng), 1, pos(rng)};
        scene.world.overlapSphere(p, 1.5f, QueryFilter{TriggerFilter::IncludeTriggers}, hits);
        // The ray starts at y = 6 and descends, reaching floor level after about 6.4 units, within
        // its limit of 20.
        benchmark::DoNotOptimize(scene.world.raycast(p + Vec3{0, 5, 0}, {0.3f, -1, 0.2f}, 20));
    }
}
BENCHMARK(BM_Queries)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sf::physics

BENCHMARK_MAIN();
