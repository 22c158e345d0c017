// The closed-form capsule sweeps and overlap depths against Bullet's general convex cast and
// contact test on the very same shapes: where the two agree on thousands of random
// placements, the character walks as it did when every pass was a Bullet cast.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <random>

#include "platform/physics/BulletConvert.h"
#include "platform/physics/CapsuleSweep.h"
#include "platform/physics/ConvexOverlap.h"
#include "platform/physics/ShapeStorage.h"

namespace sf::physics::detail {
namespace {

struct TargetCase {
    const char* name;
    ColliderShape shape;
    bool turned;   // a random turn about the vertical axis
    bool flipped;  // upside down (an upright shape all the same)
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class CapsuleAgainstBullet : public ::testing::TestWithParam<TargetCase> {
protected:
    void SetUp() override {
        Vec3 offset;
        btConvexShape* shape = storage.build(GetParam().shape, Vec3::one(), offset);
        target.setCollisionShape(shape);
        world.addCollisionObject(&target);
        self.setCollisionShape(&capsule);
        world.addCollisionObject(&self);
    }

    void place(float yawDegrees) {
        if (!GetParam().turned) yawDegrees = 0;
        Quat rotation = Quat::euler({GetParam().flipped ? 180.0f : 0.0f, yawDegrees, 0});
        target.setWorldTransform(btTransform(toBt(rotation), btVector3(0.3f, 1.1f, -0.2f)));
        described = describeTarget(target);
    }

    // Bullet's distance between the surfaces when the capsule is centred at `center`
    // (negative inside), or +inf beyond its contact threshold.
    float bulletGap(Vec3 center, Vec3& push) {
        self.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
        struct Deepest : btCollisionWorld::ContactResultCallback {
            float gap = INFINITY;
            Vec3 push;
            const btCollisionObject* self = nullptr;
            btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper* w0, int, int,
                                     const btCollisionObjectWrapper*, int, int) override {
                if (p.getDistance() >= gap) return 0;
                gap = p.getDistance();
                push = toSf(p.m_normalWorldOnB);
                if (w0->getCollisionObject() != self) push = -push;
                return 0;
            }
        } callback;
        callback.self = &self;
        world.contactPairTest(&self, &target, callback);
        push = callback.push;
        return callback.gap;
    }

    btCapsuleShape capsule{0.4f, 1.0f};  // radius 0.4, segment 1.0: the player's proportions
    UprightCapsule upright{0.5f, 0.4f};
    ShapeStorage storage;
    btCollisionObject target, self;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    SweepTarget described;
};

TEST_P(CapsuleAgainstBullet, SweepsHitWhereBulletsCastDoes) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1, 1);
    int hits = 0, compared = 0;
    for (int i = 0; i < 3000; ++i) {
        place(180 * unit(rng));
        ASSERT_NE(described.kind, SweepTarget::Kind::Other);
        // From somewhere round the target, roughly towards it (so that most sweeps hit, on
        // faces, edges and corners alike).
        Vec3 from = Vec3{0.3f, 1.1f, -0.2f} + Vec3{unit(rng), unit(rng), unit(rng)}.normalized() * (2.5f + unit(rng));
        Vec3 aim = Vec3{0.3f, 1.1f, -0.2f} + Vec3{unit(rng), unit(rng), unit(rng)} * 1.2f;
        Vec3 motion = (aim - from) * (1.5f + unit(rng));
        Vec3 push;
        if (capsuleGap(described, upright, from, push) < 0.01f) continue;  // overlaps: the next test
        ++compared;

        btTransform a(btQuaternion::getIdentity(), toBt(from)), b(btQuaternion::getIdentity(), toBt(from + motion));
        btCollisionWorld::ClosestConvexResultCallback bullet(a.getOrigin(), b.getOrigin());
        btCollisionWorld::objectQuerySingle(&capsule, a, b, &target, target.getCollisionShape(),
                                            target.getWorldTransform(), bullet, 0);
        CapsuleHit mine;
        bool hit = sweepCapsule(described, upright, from, motion, 1.0f, mine);
        Vec3 dir = motion.normalized();
        if (!bullet.hasHit() || !hit) {
            // Only a graze may be seen by one and not the other.
            float facing = hit ? -dot(mine.normal, dir) : -dot(toSf(bullet.m_hitNormalWorld).normalized(), dir);
            EXPECT_TRUE((!hit && !bullet.hasHit()) || facing < 0.05f) << "case " << i << " mine " << hit;
            continue;
        }
        ++hits;
        Vec3 normal = toSf(bullet.m_hitNormalWorld).normalized();
        // Bullet stops within a millimetre of the surface, so its capsule is at most that far
        // away and never touches before ours.
        float theirs = bullet.m_closestHitFraction;
        EXPECT_GE(mine.fraction, theirs - 1e-4f) << "case " << i;
        float gapThere = capsuleGap(described, upright, from + motion * theirs, push);
        EXPECT_GE(gapThere, -1e-4f) << "case " << i;
        EXPECT_LE(gapThere, 1.5e-3f) << "case " << i;
        EXPECT_GT(dot(mine.normal, normal), 0.99f) << "case " << i;
        // Where a side meets a wall the contact is a line and either end will do: only
        // across it must the points agree, as far apart as the two stops are.
        Vec3 apart = mine.point - toSf(bullet.m_hitPointWorld);
        if (std::fabs(normal.y) < 0.05f) apart.y = 0;
        EXPECT_LT(apart.length(), 2e-3f + (mine.fraction - theirs) * motion.length()) << "case " << i;
        EXPECT_NEAR(mine.normal.length(), 1.0f, 1e-4f);
        // The capsule there touches the target: the gap is zero.
        EXPECT_NEAR(capsuleGap(described, upright, from + motion * mine.fraction, push), 0.0f, 1e-4f);
    }
    EXPECT_GT(compared, 2000);
    EXPECT_GT(hits, compared / 3) << "the placements must hit often enough to mean something";
}

TEST_P(CapsuleAgainstBullet, GapsAndPushesMatchBulletsContacts) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(-1, 1);
    int compared = 0;
    for (int i = 0; i < 3000; ++i) {
        place(180 * unit(rng));
        Vec3 center = Vec3{0.3f, 1.1f, -0.2f} + Vec3{unit(rng), unit(rng), unit(rng)} * 2.0f;
        Vec3 mine, theirs;
        float gap = capsuleGap(described, upright, center, mine);
        float bullet = bulletGap(center, theirs);
        // Bullet reports contacts a little apart too, but not as exact distances.
        if (!std::isfinite(bullet) || std::min(gap, bullet) > 0.01f) {
            EXPECT_GT(gap, 0.0f) << "case " << i;
            continue;
        }
        ++compared;
        EXPECT_NEAR(gap, bullet, 2e-3f) << "case " << i;
        // Deep inside, several ways out can be equally short; compare where one is clearly best.
        if (gap > -0.05f) {
            EXPECT_GT(dot(mine, theirs), 0.99f) << "case " << i;
        }
    }
    EXPECT_GT(compared, 100);
}

const TargetCase kTargets[] = {
    {"crate", ColliderShape::box({1.2f, 0.8f, 0.6f}), false, false},
    {"turned_shelf", ColliderShape::box({2.0f, 1.6f, 0.4f}), true, false},
    {"thin_wall", ColliderShape::box({3.0f, 2.5f, 0.1f}), true, false},
    {"flipped_table", ColliderShape::box({1.0f, 0.1f, 1.0f}), true, true},
    {"ball", ColliderShape::sphere(0.35f), false, false},
    {"customer", ColliderShape::capsule(0.3f, 1.7f), true, false},
    {"flipped_post", ColliderShape::capsule(0.2f, 2.4f), false, true},
};

INSTANTIATE_TEST_SUITE_P(Shapes, CapsuleAgainstBullet, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<TargetCase>& p) { return p.param.name; });

// Trigger pairs: touching or not, as GJK on the same two shapes says.
TEST(CapsuleTargets, PairsTouchWhereGjkSaysTheyDo) {
    const ColliderShape shapes[] = {
        ColliderShape::box({1.2f, 0.8f, 0.6f}), ColliderShape::box({3, 2, 3}), ColliderShape::sphere(0.35f),
        ColliderShape::capsule(0.3f, 1.7f), ColliderShape::capsule(0.5f, 2.0f)};
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(-1, 1);
    ShapeStorage storageA, storageB;
    btCollisionObject a, b;
    Vec3 offset;
    int touching = 0, decidedCount = 0;
    for (int i = 0; i < 20000; ++i) {
        const ColliderShape& sa = shapes[i % 5];
        const ColliderShape& sb = shapes[(i / 5) % 5];
        a.setCollisionShape(storageA.build(sa, Vec3::one(), offset));
        b.setCollisionShape(storageB.build(sb, Vec3::one(), offset));
        // Upright shapes turned about the vertical; a capsule may stand on its head.
        a.setWorldTransform(btTransform(toBt(Quat::euler({unit(rng) > 0.8f ? 180.0f : 0.0f, 180 * unit(rng), 0})),
                                        btVector3(0, 1, 0)));
        b.setWorldTransform(btTransform(toBt(Quat::euler({0, 180 * unit(rng), 0})),
                                        toBt(Vec3{0, 1, 0} + Vec3{unit(rng), unit(rng), unit(rng)} * 2.5f)));
        bool decided;
        bool mine = targetsTouch(describeTarget(a), describeTarget(b), decided);
        bool boxes = sa.type == ShapeType::Box && sb.type == ShapeType::Box;
        ASSERT_EQ(decided, !boxes) << "case " << i;
        if (!decided) continue;
        ++decidedCount;
        bool gjk = convexOverlap(static_cast<btConvexShape*>(a.getCollisionShape()), a.getWorldTransform(),
                                 static_cast<btConvexShape*>(b.getCollisionShape()), b.getWorldTransform());
        touching += mine;
        if (mine == gjk) continue;
        // They may differ only where the surfaces all but touch.
        const SweepTarget ta = describeTarget(a), tb = describeTarget(b);
        const SweepTarget& segment = tb.kind == SweepTarget::Kind::Segment ? tb : ta;
        const SweepTarget& other = &segment == &tb ? ta : tb;
        Vec3 push;
        EXPECT_NEAR(capsuleGap(other, {segment.halfSegment, segment.radius}, segment.center, push), 0.0f, 1e-3f)
            << "case " << i;
    }
    EXPECT_GT(touching, decidedCount / 10);
    EXPECT_LT(touching, decidedCount * 4 / 5);
}

TEST(CapsuleTargets, TiltedOrLyingShapesAreLeftToBullet) {
    ShapeStorage storage;
    Vec3 offset;
    btCollisionObject object;
    struct Case {
        ColliderShape shape;
        Vec3 euler;
        SweepTarget::Kind kind;
    };
    const Case cases[] = {
        {ColliderShape::box({1, 1, 1}), {0, 37, 0}, SweepTarget::Kind::Box},
        {ColliderShape::box({1, 1, 1}), {20, 0, 0}, SweepTarget::Kind::Other},
        {ColliderShape::box({1, 1, 1}), {0, 30, 5}, SweepTarget::Kind::Other},
        {ColliderShape::box({1, 1, 1}), {90, 0, 0}, SweepTarget::Kind::Other},
        {ColliderShape::sphere(1), {33, 12, 70}, SweepTarget::Kind::Segment},
        {ColliderShape::capsule(0.3f, 1, Axis::Y), {0, 80, 0}, SweepTarget::Kind::Segment},
        {ColliderShape::capsule(0.3f, 1, Axis::X), {0, 0, 0}, SweepTarget::Kind::Other},
        {ColliderShape::capsule(0.3f, 1, Axis::X), {0, 0, 90}, SweepTarget::Kind::Segment},
        {ColliderShape::capsule(0.3f, 1, Axis::Y), {10, 0, 0}, SweepTarget::Kind::Other},
    };
    for (const Case& c : cases) {
        object.setCollisionShape(storage.build(c.shape, Vec3::one(), offset));
        object.setWorldTransform(btTransform(toBt(Quat::euler(c.euler)), btVector3(1, 2, 3)));
        EXPECT_EQ(describeTarget(object).kind, c.kind) << int(c.shape.type) << " " << c.euler.x << " " << c.euler.z;
    }
}

}  // namespace
}  // namespace sf::physics::detail
