// Steady-state frames must not touch the heap. Counts every global operator new and every
// allocation Bullet makes through its aligned allocator while a periodic scene repeats a
// cycle it has already run once. Own executable, because it replaces operator new.
#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "tests/support/AllocationCounter.h"

namespace {
// Frees pass through uncounted, so a frame that gives memory back and takes new memory still shows
// in the count.
void countedFree(void* p) { std::free(p); }
long allocations() { return sf::test::allocationCount(); }
}  // namespace

namespace sf::physics {
namespace {

TEST(SteadyState, StepsMovesAndQueriesDoNotAllocate) {
    // The hooks go in before the world is built and come out after the inner block has destroyed
    // it, so what Bullet takes inside is released through the matching free function.
    btAlignedAllocSetCustom(sf::test::countedMalloc, countedFree);
    {
        PhysicsWorld world;
        ColliderDesc floor;
        floor.shape = ColliderShape::box({100, 1, 100});
        floor.pose.position = {0, -0.5f, 0};
        world.create(floor);
        // The zones sit edge to edge from x = -21 to 19, in the path of the movers, so trigger
        // pairs begin and end during the measured frames too.
        for (int i = 0; i < 20; ++i) {
            ColliderDesc zone;
            zone.shape = ColliderShape::box({2, 2, 2});
            zone.pose.position = {-20.0f + 2.0f * float(i), 1, 0};
            zone.isTrigger = true;
            world.create(zone);
        }
        ColliderDesc wall;
        wall.shape = ColliderShape::box({40, 3, 1});
        wall.pose.position = {0, 1.5f, 6};
        world.create(wall);

        std::vector<ColliderId> movers;
        for (int i = 0; i < 200; ++i) {
            ColliderDesc d;
            d.shape = i % 2 ? ColliderShape::sphere(0.3f) : ColliderShape::capsule(0.3f, 1.6f);
            d.kind = ColliderKind::Moving;
            // One mover in ten is a trigger: 20 of the 200, all capsules because their indices are
            // even.
            d.isTrigger = i % 10 == 0;
            movers.push_back(world.create(d));
        }
        std::vector<ColliderId> walkers;
        for (int i = 0; i < 4; ++i) walkers.push_back(world.createCharacter({}, {-6.0f + 4.0f * float(i), 0.1f, 0}));

        ASSERT_GT(allocations(), 0) << "the counters must see the world being built";

        const int period = 50;
        std::vector<OverlapHit> hits;
        // Room is taken up front so that the result vector need not grow during a measured frame.
        hits.reserve(64);
        auto frame = [&](int k) {
            // The modulo makes frame 150 put the movers exactly where frame 100 did.
            float phase = 2 * kPi * static_cast<float>(k % period) / period;
            for (std::size_t i = 0; i < movers.size(); ++i) {
                float x = -20.0f + 0.2f * static_cast<float>(i) + 3.0f * std::sin(phase + static_cast<float>(i));
                world.setPosition(movers[i], {x, 0.8f, 0.5f * std::cos(phase)});
            }
            for (ColliderId w : walkers) world.move(w, {0.0f, -0.05f, 0.15f * std::cos(phase)});  // into the wall and back
            world.overlapSphere({0, 1, 0}, 2.0f, QueryFilter{TriggerFilter::IncludeTriggers}, hits);
            world.raycast({-30, 0.8f, 0}, {1, 0, 0}, 60);
            world.step();
        };
        // Frames 0 to 149 let containers reach the size the cycle needs; only frames 150 to 199
        // are counted.
        for (int k = 0; k < 3 * period; ++k) frame(k);
        long before = allocations();
        for (int k = 3 * period; k < 4 * period; ++k) frame(k);
        EXPECT_EQ(allocations() - before, 0);
    }
    btAlignedAllocSetCustom(nullptr, nullptr);
}

}  // namespace
}  // namespace sf::physics
