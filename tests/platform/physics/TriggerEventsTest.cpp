#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace sf::physics {
namespace {

ColliderDesc desc(ColliderShape shape, Vec3 position, ColliderKind kind, bool trigger, std::uint64_t user) {
    ColliderDesc d;
    d.shape = shape;
    d.pose.position = position;
    d.kind = kind;
    d.isTrigger = trigger;
    d.userValue = user;
    return d;
}

ColliderDesc staticTrigger(Vec3 size, Vec3 position, std::uint64_t user) {
    return desc(ColliderShape::box(size), position, ColliderKind::Static, true, user);
}

ColliderDesc movingSphere(float radius, Vec3 position, std::uint64_t user) {
    return desc(ColliderShape::sphere(radius), position, ColliderKind::Moving, false, user);
}

// A 2x2x2 static trigger at the origin and a moving sphere of radius 0.5 next to it.
class TriggerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        trigger = world.create(staticTrigger({2, 2, 2}, {}, 100));
        sphere = world.create(movingSphere(0.5f, {5, 0, 0}, 200));
    }

    std::vector<TriggerEvent> stepCopy() { return world.step(); }

    void expectSingle(const std::vector<TriggerEvent>& events, TriggerPhase phase) {
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].phase, phase);
        EXPECT_EQ(events[0].trigger, trigger);
        EXPECT_EQ(events[0].triggerUser, 100u);
        EXPECT_EQ(events[0].otherUser, 200u);
        EXPECT_FALSE(events[0].otherIsTrigger);
    }

    PhysicsWorld world;
    ColliderId trigger;
    ColliderId sphere;
};

TEST_F(TriggerFixture, SphereMovedThroughBoxReportsEnterStaysLeaveOnce) {
    // Overlap while |x| < 1.5 (half box + radius). Creeping steps stay inside the broadphase's
    // padded bounds for many steps; big ones jump across them.
    for (float stride : {0.2f, 0.0137f, 0.9f}) {
        SCOPED_TRACE(stride);
        world.setPosition(sphere, {-5, 0, 0});
        world.step();
        bool wasInside = false;
        int enters = 0, stays = 0, leaves = 0, expectedStays = 0;
        for (float x = -3.05f; x < 3.0f; x += stride) {
            ASSERT_GT(std::fabs(std::fabs(x) - 1.5f), 1e-3f) << "test positions must not graze the box";
            world.setPosition(sphere, {x, 0.3f, 0});
            const auto& events = world.step();
            bool inside = std::fabs(x) < 1.5f;
            if (!inside && !wasInside) {
                EXPECT_TRUE(events.empty()) << x;
            } else {
                TriggerPhase expected = !wasInside ? TriggerPhase::Enter : (inside ? TriggerPhase::Stay : TriggerPhase::Leave);
                expectSingle(events, expected);
                ASSERT_FALSE(events.empty()) << x;
                EXPECT_EQ(events[0].other, sphere);
                enters += events[0].phase == TriggerPhase::Enter;
                stays += events[0].phase == TriggerPhase::Stay;
                leaves += events[0].phase == TriggerPhase::Leave;
                expectedStays += inside && wasInside;
            }
            wasInside = inside;
        }
        EXPECT_EQ(enters, 1);
        EXPECT_EQ(leaves, 1);
        EXPECT_EQ(stays, expectedStays);
        EXPECT_GT(stays, 1);
        EXPECT_TRUE(world.step().empty());
    }
}

TEST_F(TriggerFixture, ResizingOrReshapingUpdatesTheOverlap) {
    world.setPosition(sphere, {2.5f, 0, 0});
    EXPECT_TRUE(world.step().empty());
    // A larger scale grows the sphere to reach into the box.
    world.setPose(sphere, Pose{{2.5f, 0, 0}, {}, {4, 1, 1}});
    expectSingle(stepCopy(), TriggerPhase::Enter);
    // Same pair after a change of shape type while still overlapping.
    world.setShape(sphere, ColliderShape::box({1, 1, 1}));
    expectSingle(stepCopy(), TriggerPhase::Stay);  // box 4 wide at x = 2.5 reaches x = 0.5
    world.setPose(sphere, Pose{{2.5f, 0, 0}, {}, {1, 1, 1}});
    expectSingle(stepCopy(), TriggerPhase::Leave);
    EXPECT_EQ(world.describe(sphere)->shape.type, ShapeType::Box);
}

TEST_F(TriggerFixture, OverlapIsDecidedByTheShapesNotTheirBounds) {
    // Near the box edge the bounds overlap but the sphere is 0.566 away from the edge.
    world.setPosition(sphere, {1.4f, 1.4f, 0});
    EXPECT_TRUE(world.step().empty());
    world.setPosition(sphere, {1.3f, 1.3f, 0});  // 0.42 from the edge
    expectSingle(stepCopy(), TriggerPhase::Enter);
}

TEST_F(TriggerFixture, DisableInsideReportsLeaveAndEnableReportsFreshEnter) {
    world.setPosition(sphere, {0, 0, 0});
    expectSingle(stepCopy(), TriggerPhase::Enter);

    world.setEnabled(sphere, false);
    expectSingle(stepCopy(), TriggerPhase::Leave);
    EXPECT_TRUE(world.step().empty());

    world.setEnabled(sphere, true);
    expectSingle(stepCopy(), TriggerPhase::Enter);
    expectSingle(stepCopy(), TriggerPhase::Stay);

    // The trigger side being disabled ends the pair just the same.
    world.setEnabled(trigger, false);
    expectSingle(stepCopy(), TriggerPhase::Leave);
    world.setEnabled(trigger, true);
    expectSingle(stepCopy(), TriggerPhase::Enter);
}

TEST_F(TriggerFixture, DisableAndEnableBetweenStepsStillReportsLeaveThenEnter) {
    world.setPosition(sphere, {0, 0, 0});
    world.step();
    world.setEnabled(sphere, false);
    world.setEnabled(sphere, true);
    auto events = stepCopy();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].phase, TriggerPhase::Leave);
    EXPECT_EQ(events[1].phase, TriggerPhase::Enter);
    expectSingle(stepCopy(), TriggerPhase::Stay);
}

TEST_F(TriggerFixture, DestroyInsideReportsLeaveWithTheDestroyedUserValue) {
    world.setPosition(sphere, {0, 0, 0});
    world.step();
    ASSERT_TRUE(world.destroy(sphere));
    expectSingle(stepCopy(), TriggerPhase::Leave);
    EXPECT_TRUE(world.step().empty());

    // The stale id is ignored everywhere.
    EXPECT_FALSE(world.isValid(sphere));
    EXPECT_FALSE(world.destroy(sphere));
    EXPECT_FALSE(world.setPosition(sphere, {0, 0, 0}));
    EXPECT_FALSE(world.setEnabled(sphere, true));
    EXPECT_EQ(world.userValue(sphere), 0u);
    EXPECT_FALSE(world.describe(sphere).has_value());
}

TEST_F(TriggerFixture, DestroyingTheTriggerEndsItsPairs) {
    world.setPosition(sphere, {0, 0, 0});
    world.step();
    world.destroy(trigger);
    expectSingle(stepCopy(), TriggerPhase::Leave);
    EXPECT_TRUE(world.step().empty());
}

TEST_F(TriggerFixture, ReusedSlotIsANewPairAndTheStaleIdDoesNotTouchIt) {
    world.setPosition(sphere, {0, 0, 0});
    world.step();
    world.destroy(sphere);
    ColliderId reborn = world.create(movingSphere(0.5f, {0, 0, 0}, 300));
    ASSERT_EQ(reborn.index(), sphere.index());
    ASSERT_NE(reborn, sphere);

    EXPECT_FALSE(world.setPosition(sphere, {50, 0, 0}));  // must not move the new collider
    auto events = stepCopy();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].phase, TriggerPhase::Leave);
    EXPECT_EQ(events[0].other, sphere);
    EXPECT_EQ(events[0].otherUser, 200u);
    EXPECT_EQ(events[1].phase, TriggerPhase::Enter);
    EXPECT_EQ(events[1].other, reborn);
    EXPECT_EQ(events[1].otherUser, 300u);
}

TEST_F(TriggerFixture, TurningTheMoverStaticOrTheTriggerSolidEndsThePair) {
    world.setPosition(sphere, {0, 0, 0});
    world.step();
    world.setKind(sphere, ColliderKind::Static);
    expectSingle(stepCopy(), TriggerPhase::Leave);
    EXPECT_TRUE(world.step().empty());

    world.setKind(sphere, ColliderKind::Moving);
    expectSingle(stepCopy(), TriggerPhase::Enter);
    world.setTrigger(trigger, false);
    expectSingle(stepCopy(), TriggerPhase::Leave);
    EXPECT_TRUE(world.step().empty());
}

TEST(TriggerPairs, PairsWithoutATriggerOrWithoutAMoverAreSilent) {
    PhysicsWorld world;
    world.create(staticTrigger({4, 4, 4}, {}, 1));
    world.create(desc(ColliderShape::box({1, 3, 1}), {}, ColliderKind::Static, false, 2));  // wall in a zone
    world.create(staticTrigger({1, 1, 1}, {0.5f, 0, 0}, 3));                                 // zone in a zone
    world.create(desc(ColliderShape::box({1, 1, 1}), {10, 0, 0}, ColliderKind::Static, false, 4));
    ColliderId a = world.create(movingSphere(1, {10, 0, 0}, 5));  // moving solid vs static solid
    world.create(movingSphere(1, {10.5f, 0, 0}, 6));              // moving solid vs moving solid
    for (int i = 0; i < 3; ++i) {
        world.setPosition(a, {10.0f + 0.1f * float(i), 0, 0});
        EXPECT_TRUE(world.step().empty());
    }
}

TEST(TriggerPairs, TriggerAgainstTriggerCountsWhenOneMoves) {
    PhysicsWorld world;
    ColliderId zone = world.create(staticTrigger({2, 2, 2}, {}, 1));
    ColliderId sensorA = world.create(desc(ColliderShape::sphere(0.5f), {0, 0, 0}, ColliderKind::Moving, true, 2));
    ColliderId sensorB = world.create(desc(ColliderShape::sphere(0.5f), {0.5f, 0, 0}, ColliderKind::Moving, true, 3));
    world.create(staticTrigger({1, 1, 1}, {0.2f, 0, 0}, 4));  // silent against the zone

    const auto& events = world.step();
    ASSERT_EQ(events.size(), 5u);
    struct Expected { ColliderId trigger, other; };
    // The static side is the trigger when mixed, the lower slot between two movers; events
    // are sorted by trigger slot, then other slot.
    ColliderId small = ColliderId::make(3, 1);
    Expected expected[] = {{zone, sensorA}, {zone, sensorB}, {sensorA, sensorB}, {small, sensorA}, {small, sensorB}};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].phase, TriggerPhase::Enter);
        EXPECT_TRUE(events[i].otherIsTrigger);
        EXPECT_EQ(events[i].trigger, expected[i].trigger);
        EXPECT_EQ(events[i].other, expected[i].other);
    }
}

// Overlap geometry of rotated, scaled and offset shapes, checked through Enter events.
struct GeometryCase {
    const char* name;
    ColliderShape triggerShape;
    Pose triggerPose;
    ColliderShape moverShape;
    Vec3 moverPosition;
    bool overlaps;
};
// Named in test output by its name, not a dump of its bytes (which holds a pointer, so test
// names would change from build to build).
void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.name; }

class TriggerGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(TriggerGeometry, EntersExactlyWhenShapesOverlap) {
    const GeometryCase& c = GetParam();
    PhysicsWorld world;
    ColliderDesc t = staticTrigger({1, 1, 1}, {}, 1);
    t.shape = c.triggerShape;
    t.pose = c.triggerPose;
    world.create(t);
    world.create(desc(c.moverShape, c.moverPosition, ColliderKind::Moving, false, 2));
    const auto& events = world.step();
    EXPECT_EQ(events.size(), c.overlaps ? 1u : 0u);
}

Pose at(Vec3 p, Quat r = {}, Vec3 s = {1, 1, 1}) { return {p, r, s}; }

INSTANTIATE_TEST_SUITE_P(
    Shapes, TriggerGeometry,
    ::testing::Values(
        // Box of 2 rotated 45 degrees about y reaches 1.414 along x.
        GeometryCase{"rotated_box_reaches", ColliderShape::box({2, 2, 2}), at({}, Quat::euler({0, 45, 0})),
                     ColliderShape::sphere(0.1f), {1.35f, 0, 0}, true},
        GeometryCase{"rotated_box_corner_clear", ColliderShape::box({2, 2, 2}), at({}, Quat::euler({0, 45, 0})),
                     ColliderShape::sphere(0.1f), {1.0f, 0, 1.0f}, false},
        // Centre offset is in the rotated frame: yaw 90 turns +z onto +x.
        GeometryCase{"offset_follows_rotation", ColliderShape::box({1, 1, 1}, {0, 0, 3}),
                     at({}, Quat::euler({0, 90, 0})), ColliderShape::sphere(0.2f), {3, 0, 0}, true},
        GeometryCase{"offset_not_at_unrotated_place", ColliderShape::box({1, 1, 1}, {0, 0, 3}),
                     at({}, Quat::euler({0, 90, 0})), ColliderShape::sphere(0.2f), {0, 0, 3}, false},
        // Lossy scale stretches the box along x and scales the offset.
        GeometryCase{"scaled_box", ColliderShape::box({1, 1, 1}, {1, 0, 0}), at({}, {}, {4, 1, 1}),
                     ColliderShape::sphere(0.1f), {5.8f, 0, 0}, true},
        GeometryCase{"scaled_box_end", ColliderShape::box({1, 1, 1}, {1, 0, 0}), at({}, {}, {4, 1, 1}),
                     ColliderShape::sphere(0.1f), {6.3f, 0, 0}, false},
        // A sphere takes the largest scale component.
        GeometryCase{"sphere_max_scale", ColliderShape::sphere(1), at({}, {}, {1, 3, 1}),
                     ColliderShape::sphere(0.1f), {2.8f, 0, 0}, true},
        // Capsule along x of total height 4 reaches 2 along x, radius 0.5 across.
        GeometryCase{"capsule_x_tip", ColliderShape::capsule(0.5f, 4, Axis::X), at({}),
                     ColliderShape::sphere(0.1f), {2.05f, 0, 0}, true},
        GeometryCase{"capsule_x_side", ColliderShape::capsule(0.5f, 4, Axis::X), at({}),
                     ColliderShape::sphere(0.1f), {0, 0.65f, 0}, false},
        GeometryCase{"capsule_inside_big_box", ColliderShape::box({10, 10, 10}), at({}),
                     ColliderShape::capsule(0.5f, 2), {1, 1, 1}, true},
        GeometryCase{"box_mover_against_box_trigger", ColliderShape::box({2, 2, 2}), at({}),
                     ColliderShape::box({1, 1, 1}), {1.45f, 0, 0}, true}),
    [](const ::testing::TestParamInfo<GeometryCase>& p) { return p.param.name; });

// Records every event of a scene where many movers wander through many zones.
std::vector<TriggerEvent> runCrowd(std::uint32_t seed, std::vector<std::size_t>& perStep) {
    PhysicsWorld world;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(-10, 10);
    for (int i = 0; i < 20; ++i) world.create(staticTrigger({2, 2, 2}, {pos(rng), 0, pos(rng)}, 1000 + i));
    std::vector<ColliderId> movers;
    std::vector<Vec3> velocity;
    for (int i = 0; i < 100; ++i) {
        movers.push_back(world.create(movingSphere(0.4f, {pos(rng), 0, pos(rng)}, 2000 + i)));
        velocity.push_back(Vec3{pos(rng), 0, pos(rng)} * 0.01f);
    }
    std::vector<TriggerEvent> all;
    for (int s = 0; s < 100; ++s) {
        for (std::size_t i = 0; i < movers.size(); ++i) {
            auto d = world.describe(movers[i]);
            world.setPosition(movers[i], d->pose.position + velocity[i]);
        }
        if (s == 50)
            for (std::size_t i = 0; i < movers.size(); i += 7) world.destroy(movers[i]);
        const auto& events = world.step();
        perStep.push_back(events.size());
        all.insert(all.end(), events.begin(), events.end());
    }
    return all;
}

TEST(TriggerOrder, EventsAreSortedAndRepeatExactly) {
    std::vector<std::size_t> stepsA, stepsB;
    auto a = runCrowd(7, stepsA);
    auto b = runCrowd(7, stepsB);
    ASSERT_GT(a.size(), 100u);  // the scene must actually produce traffic
    ASSERT_EQ(stepsA, stepsB);
    ASSERT_EQ(a.size(), b.size());
    std::size_t offset = 0;
    for (std::size_t count : stepsA) {
        for (std::size_t i = offset; i < offset + count; ++i) {
            EXPECT_EQ(a[i].phase, b[i].phase);
            EXPECT_EQ(a[i].trigger, b[i].trigger);
            EXPECT_EQ(a[i].other, b[i].other);
            EXPECT_EQ(a[i].otherUser, b[i].otherUser);
            if (i > offset) {
                auto key = [](const TriggerEvent& e) { return std::pair(e.trigger.index(), e.other.index()); };
                EXPECT_LE(key(a[i - 1]), key(a[i])) << "sorted by trigger slot, then other slot";
            }
        }
        offset += count;
    }
    // Every Enter is matched by a Leave or a final Stay: no pair is lost or doubled.
    std::map<std::pair<std::uint64_t, std::uint64_t>, int> open;
    for (const auto& e : a) {
        auto& n = open[{e.trigger.value, e.other.value}];
        if (e.phase == TriggerPhase::Enter) {
            EXPECT_EQ(n++, 0);
        } else if (e.phase == TriggerPhase::Stay) {
            EXPECT_EQ(n, 1);
        } else {
            EXPECT_EQ(n--, 1);
        }
    }
}

}  // namespace
}  // namespace sf::physics
