/*
 * Checks overlap and ray queries of a PhysicsWorld against positions worked out by hand. The
 * fixture builds four boxes, and its tests query them through filters, some right after a change
 * with no step in between. The last test has its own world with one moving body: after each change
 * of pose or shape and a step, it probes with a small sphere where the body's centre should now be
 * and, after a long enough move, where it was.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace sf::physics {
namespace {

// A row of unit boxes along x (user 1..4 at x = 0, 2, 4, 6), box 3 is a trigger on layer 5.
class QueryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 4; ++i) {
            ColliderDesc d;
            d.shape = ColliderShape::box({1, 1, 1});
            d.pose.position = {2.0f * float(i), 0, 0};
            d.userValue = static_cast<std::uint64_t>(i + 1);
            if (i == 2) {
                d.isTrigger = true;
                d.layer = 5;
            }
            ids.push_back(world.create(d));
        }
    }

    // Keeps the order of the hits, so the comparisons below also fix the order in which a query
    // returns them.
    std::vector<std::uint64_t> users(const std::vector<OverlapHit>& found) {
        std::vector<std::uint64_t> out;
        for (const auto& h : found) out.push_back(h.userValue);
        return out;
    }

    PhysicsWorld world;
    std::vector<ColliderId> ids;
    // Reused by query after query: the expected lists hold only if a query replaces what the last
    // one left here.
    std::vector<OverlapHit> hits;
};

TEST_F(QueryFixture, OverlapSphereHonoursTriggerLayerIgnoreAndDisabled) {
    using V = std::vector<std::uint64_t>;
    QueryFilter solid;
    world.overlapSphere({3, 0, 0}, 1.6f, solid, hits);  // reaches x = 1.4 .. 4.6
    EXPECT_EQ(users(hits), (V{2}));

    QueryFilter all{TriggerFilter::IncludeTriggers};
    world.overlapSphere({3, 0, 0}, 1.6f, all, hits);
    EXPECT_EQ(users(hits), (V{2, 3}));
    EXPECT_EQ(hits[1].collider, ids[2]);

    all.layerMask = 1u << 5;
    world.overlapSphere({3, 0, 0}, 1.6f, all, hits);
    EXPECT_EQ(users(hits), (V{3}));

    QueryFilter ignoring{TriggerFilter::IncludeTriggers, 0xffffffffu, ids[1]};
    world.overlapSphere({3, 0, 0}, 1.6f, ignoring, hits);
    EXPECT_EQ(users(hits), (V{3}));

    // No step follows, so the query itself must see that the box is disabled.
    world.setEnabled(ids[1], false);
    world.overlapSphere({3, 0, 0}, 1.6f, QueryFilter{TriggerFilter::IncludeTriggers}, hits);
    EXPECT_EQ(users(hits), (V{3}));

    // Near miss: the sphere would reach the box only through its bounding-box corner.
    world.overlapSphere({0.9f, 0.9f, 0.9f}, 0.6f, solid, hits);
    // The nearest corner of box 1, (0.5, 0.5, 0.5), is 0.4 * sqrt(3) = 0.69 away, beyond the
    // radius of 0.6, though the sphere's bounds start at 0.3 on each axis.
    EXPECT_TRUE(hits.empty());
}

TEST_F(QueryFixture, OverlapBoxUsesRotationAndSeesPosesWithoutAStep) {
    using V = std::vector<std::uint64_t>;
    // A thin box from x = 0.9 to 5.1 hits boxes 2 and 3 when aligned with x ...
    world.overlapBox({3, 0, 0}, {2.1f, 0.1f, 0.1f}, Quat::identity(), QueryFilter{TriggerFilter::IncludeTriggers}, hits);
    // The size given to overlapBox is half extents (3 - 2.1 = 0.9), while ColliderShape::box takes
    // full sizes.
    EXPECT_EQ(users(hits), (V{2, 3}));
    // ... and only box 2 (which it is centred in) when turned to point along z.
    world.overlapBox({2, 0, 0}, {2.1f, 0.1f, 0.1f}, Quat::euler({0, 90, 0}), QueryFilter{}, hits);
    EXPECT_EQ(users(hits), (V{2}));

    // Box 4 now spans z = 1.9 to 2.9, and the turned box reaches z = 2.1.
    world.setPosition(ids[3], {2, 0, 2.4f});
    world.overlapBox({2, 0, 0}, {2.1f, 0.1f, 0.1f}, Quat::euler({0, 90, 0}), QueryFilter{}, hits);
    EXPECT_EQ(users(hits), (V{2, 4}));
}

TEST_F(QueryFixture, RaycastReportsFirstHitAndSkipsTriggersUnlessAsked) {
    auto hit = world.raycast({3, 0, 0}, {1, 0, 0}, 100);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->userValue, 4u) << "the trigger in between is skipped";
    EXPECT_NEAR(hit->distance, 2.5f, 1e-3f);
    EXPECT_NEAR(hit->point.x, 5.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-3f);

    hit = world.raycast({3, 0, 0}, {1, 0, 0}, 100, QueryFilter{TriggerFilter::IncludeTriggers});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, ids[2]);
    EXPECT_NEAR(hit->distance, 0.5f, 1e-3f);

    hit = world.raycast({4, 0, 0}, {-1, 0, 0}, 100, QueryFilter{TriggerFilter::IncludeTriggers});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->userValue, 2u) << "a collider containing the origin is not reported";
    // From x = 4, the centre of box 3, to the near face of box 2 at 2.5.
    EXPECT_NEAR(hit->distance, 1.5f, 1e-3f);

    hit = world.raycast({-5, 0, 0}, {2, 0, 0}, 100);  // direction need not be normalised
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, ids[0]);
    // Distance is in world units, not multiples of the direction: the face at x = -0.5 is 4.5
    // away, though the direction has length 2.
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);

    hit = world.raycast({2.2f, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->userValue, 2u);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(hit->point.y, 0.5f, 1e-3f);

    EXPECT_FALSE(world.raycast({-5, 0, 0}, {1, 0, 0}, 4.4f).has_value());  // too short
    EXPECT_FALSE(world.raycast({-5, 0, 0}, {0, 1, 0}, 100).has_value());
    // A zero direction gives no hit rather than an error.
    EXPECT_FALSE(world.raycast({-5, 0, 0}, {0, 0, 0}, 100).has_value());
    QueryFilter skipFirst;
    skipFirst.ignore = ids[0];
    hit = world.raycast({-5, 0, 0}, {1, 0, 0}, 100, skipFirst);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->userValue, 2u);
}

// A body keeps the basis of a rotation it was given and its turned shape offset while it moves
// without turning; a new shape or scale (a new offset) or a turn must not keep the old ones.
TEST(QueryPoses, ABodyMovedWithoutTurningStillHasItsShapeWhereItsPoseSays) {
    PhysicsWorld world;
    ColliderDesc d;
    d.shape = ColliderShape::box({1, 1, 1}, {2, 0, 0});
    d.kind = ColliderKind::Moving;
    d.pose.rotation = Quat::euler({0, 90, 0});
    ColliderId id = world.create(d);
    struct Step {
        const char* what;
        Vec3 position;
        Vec3 euler;
        Vec3 scale;
        std::optional<ColliderShape> shape;
    };
    const Step steps[] = {
        {"moved", {1, 0, 0}, {0, 90, 0}, {1, 1, 1}, std::nullopt},
        {"moved again", {1, 0, 3}, {0, 90, 0}, {1, 1, 1}, std::nullopt},
        {"new offset, then moved", {-2, 0, 3}, {0, 90, 0}, {1, 1, 1}, ColliderShape::box({1, 1, 1}, {0, 0, 3})},
        {"scaled", {-2, 1, 3}, {0, 90, 0}, {2, 2, 2}, std::nullopt},
        {"moved at the new scale", {-3, 1, 3}, {0, 90, 0}, {2, 2, 2}, std::nullopt},
        {"turned", {-3, 1, 3}, {0, 180, 0}, {2, 2, 2}, std::nullopt},
        {"moved after turning", {0, 1, 0}, {0, 180, 0}, {2, 2, 2}, std::nullopt},
    };
    Vec3 was = d.pose.position + d.pose.rotation * d.shape.center;
    std::vector<OverlapHit> hits;
    for (const Step& k : steps) {
        // The shape is set before the pose, so the third step brings a new offset under an
        // unchanged rotation.
        if (k.shape) {
            ASSERT_TRUE(world.setShape(id, *k.shape)) << k.what;
        }
        Pose pose{k.position, Quat::euler(k.euler), k.scale};
        ASSERT_TRUE(world.setPose(id, pose)) << k.what;
        world.step();
        std::optional<ColliderDesc> now = world.describe(id);
        ASSERT_TRUE(now) << k.what;
        // Scale first, then turn, then move: in the "scaled" step the offset (0, 0, 3) becomes (0,
        // 0, 6), yaw 90 turns it to (6, 0, 0), and the centre is (4, 1, 3).
        const Vec3 centre = pose.position + pose.rotation * scale(now->shape.center, k.scale);
        world.overlapSphere(centre, 0.1f, QueryFilter{}, hits);
        EXPECT_EQ(hits.size(), 1u) << k.what << ": not at its centre";
        // After a shorter move the body may still cover its old centre. The largest box here is 2
        // wide, so its corners are 1.73 from its centre; with the probe's 0.1 that stays under
        // 2.5.
        if ((centre - was).length() > 2.5f) {
            world.overlapSphere(was, 0.1f, QueryFilter{}, hits);
            EXPECT_TRUE(hits.empty()) << k.what << ": still where it was";
        }
        was = centre;
    }
}

}  // namespace
}  // namespace sf::physics
