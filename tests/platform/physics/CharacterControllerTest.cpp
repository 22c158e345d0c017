/*
 * Walks a capsule character through small scenes in a PhysicsWorld and checks where it ends up,
 * whether it is grounded and which sides it hit. The fixture lays the floor; a typical test adds
 * obstacles, spawns the character, lets it settle and then calls frame() repeatedly. Each frame
 * derives the fall speed from the previous move's result, so the frames of a test depend on one
 * another, and their positions collect in a trail used to look for jitter. Expected stopping
 * places are computed from the obstacle faces, the capsule radius and the skin.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace sf::physics {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kGravity = 9.81f;
constexpr float kSkin = 0.02f;  // CharacterSettings default
// The tests keep the default radius, so this has to match it. With the skin it gives the stopping
// place at a wall: a face at z = 3 holds the axis at 3 - 0.5 - 0.02 = 2.48.
constexpr float kRadius = 0.5f;

ColliderId addBox(PhysicsWorld& world, Vec3 size, Vec3 center, Quat rotation = {}) {
    ColliderDesc d;
    d.shape = ColliderShape::box(size);
    d.pose.position = center;
    d.pose.rotation = rotation;
    return world.create(d);
}

// A floor whose top is y = 0 and a default character standing on it after settling.
class CharacterFixture : public ::testing::Test {
protected:
    void SetUp() override { addBox(world, {200, 1, 200}, {0, -0.5f, 0}); }

    // Takes the position of the feet, not the capsule's centre. The value 77 comes back as
    // otherUser in trigger events, and frame() drives whichever character was spawned last.
    ColliderId spawn(Vec3 feet, CharacterSettings settings = {}) {
        ColliderId id = world.createCharacter(settings, feet, 77);
        character = id;
        return id;
    }

    // One frame of a game-style update: walk at `velocity` (units/s) with gravity.
    MoveResult frame(Vec3 velocity) {
        // A grounded character is still pressed down, by 2 / 60 = 0.033 units a frame, because a
        // move without downward motion reports it as not grounded. In the air the speed builds up
        // by about 0.16 units/s each frame.
        fall = last.grounded ? -2.0f : fall - kGravity * kDt;
        last = world.move(character, Vec3{velocity.x, fall, velocity.z} * kDt);
        trail.push_back(last.position);
        return last;
    }

    // One second of standing still is ample for the usual drop from 0.5, which takes about a third
    // of a second. Clearing the trail leaves only the positions of the walk that follows.
    void settle() {
        for (int i = 0; i < 60; ++i) frame({});
        ASSERT_TRUE(last.grounded);
        trail.clear();
    }

    PhysicsWorld world;
    ColliderId character;
    MoveResult last;
    float fall = 0;
    std::vector<Vec3> trail;
};

TEST_F(CharacterFixture, FallsOntoTheFloorAndStaysThereWithoutJitter) {
    spawn({0, 1.5f, 0});
    // Falling 1.5 units takes about 0.55 s, or 33 frames, so the last 30 of these 120 show the
    // character at rest.
    for (int i = 0; i < 120; ++i) frame({});
    EXPECT_TRUE(last.grounded);
    EXPECT_TRUE(last.flags & kCollidedBelow);
    EXPECT_TRUE(world.isGrounded(character));
    EXPECT_NEAR(last.position.y, kSkin, 0.005f);
    for (std::size_t i = trail.size() - 30; i < trail.size(); ++i) {
        EXPECT_NEAR(trail[i].y, last.position.y, 1e-5f);
        EXPECT_NEAR(trail[i].x, 0.0f, 1e-5f);
    }
    // Without downward motion nothing presses it onto the floor.
    EXPECT_FALSE(world.move(character, {}).grounded);
}

TEST_F(CharacterFixture, SlidesAlongAWallItWalksIntoDiagonally) {
    addBox(world, {20, 3, 1}, {0, 1.5f, 3.5f});  // face at z = 3
    spawn({0, 0.5f, 0});
    settle();
    const float speed = 10.0f;
    Vec3 velocity = Vec3{1, 0, 1}.normalized() * speed;
    // Each axis gets 7.07 units/s, so the wall is reached after about 21 frames and the last 30
    // are pure sliding. The x travel of 7.07 stays within the wall's end at x = 10.
    for (int i = 0; i < 60; ++i) {
        Vec3 before = last.position;
        frame(velocity);
        // The limit is the face less the radius, 2.5: the skin may be used up for a moment, but
        // the capsule may not enter the wall.
        ASSERT_LE(last.position.z, 3.0f - kRadius + 1e-3f) << "frame " << i;
        EXPECT_GT(last.position.x, before.x + 0.9f * velocity.x * kDt) << "keeps moving along the wall";
        EXPECT_TRUE(last.grounded);
    }
    EXPECT_TRUE(last.flags & kCollidedSides);
    EXPECT_NEAR(last.position.x, 60 * velocity.x * kDt, 0.05f);
    EXPECT_NEAR(last.position.z, 3.0f - kRadius - kSkin, 0.005f);
    for (std::size_t i = trail.size() - 30; i < trail.size(); ++i) {
        EXPECT_NEAR(trail[i].z, last.position.z, 1e-4f) << "no jitter against the wall";
        EXPECT_NEAR(trail[i].y, last.position.y, 1e-4f);
    }
}

TEST_F(CharacterFixture, IsHeldInAConcaveCornerWithoutJitter) {
    addBox(world, {20, 3, 1}, {0, 1.5f, 3.5f});   // face at z = 3
    addBox(world, {1, 3, 20}, {3.5f, 1.5f, 0});   // face at x = 3
    spawn({0, 0.5f, 0});
    settle();
    // The slower axis, z, moves at about 4.1 units/s and needs some 36 frames to reach its wall,
    // so both walls hold the character well before the last 20 frames.
    for (int i = 0; i < 90; ++i) frame(Vec3{1, 0, 0.6f}.normalized() * 8.0f);
    EXPECT_NEAR(last.position.x, 3.0f - kRadius - kSkin, 0.01f);
    EXPECT_NEAR(last.position.z, 3.0f - kRadius - kSkin, 0.01f);
    for (std::size_t i = trail.size() - 20; i < trail.size(); ++i) {
        EXPECT_NEAR(trail[i].x, last.position.x, 1e-4f);
        EXPECT_NEAR(trail[i].z, last.position.z, 1e-4f);
    }
}

class WallSpeed : public CharacterFixture, public ::testing::WithParamInterface<float> {};

TEST_P(WallSpeed, NeverPassesAThinWall) {
    addBox(world, {20, 3, 0.1f}, {0, 1.5f, 3.05f});  // face at z = 3, 0.1 thick
    spawn({0, 0.5f, 0});
    settle();
    for (int i = 0; i < 120; ++i) {
        // At 120 units/s one frame asks for 2 units, twenty times the wall's thickness, so testing
        // only the end position would miss the wall. At 2 units/s the 120 frames cover 4 units,
        // still enough to reach it.
        frame({0, 0, GetParam()});
        ASSERT_LE(last.position.z, 3.0f - kRadius + 1e-3f) << "frame " << i;
    }
    EXPECT_NEAR(last.position.z, 3.0f - kRadius - kSkin, 0.005f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, WallSpeed, ::testing::Values(2.0f, 10.0f, 30.0f, 120.0f));

struct StepCase {
    float obstacle;    // height of a box in the way
    float stepOffset;
    bool climbs;
};
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << "obstacle " << c.obstacle << ", stepOffset " << c.stepOffset;
}

class StepOffset : public CharacterFixture, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepOffset, ClimbsOnlyLedgesWithinTheStepOffset) {
    const StepCase& c = GetParam();
    // Half the height as centre puts the box on the floor; in depth it runs from z = 2 to 12, so a
    // walk of 4.5 units ends on top and not beyond it.
    addBox(world, {4, c.obstacle, 10}, {0, c.obstacle / 2, 7});  // near face at z = 2
    CharacterSettings settings;
    settings.stepOffset = c.stepOffset;
    spawn({0, 0.5f, 0}, settings);
    settle();
    for (int i = 0; i < 90; ++i) frame({0, 0, 3});  // 4.5 units forward
    if (c.climbs) {
        EXPECT_NEAR(last.position.y, c.obstacle + kSkin, 0.01f);
        // The full 4.5 units are expected, so climbing must not cost forward progress.
        EXPECT_NEAR(last.position.z, 4.5f, 0.05f);
        EXPECT_TRUE(last.grounded);
    } else {
        EXPECT_NEAR(last.position.y, kSkin, 0.01f);
        // The rounded bottom may reach over a low ledge, the capsule axis never gets near it.
        EXPECT_LT(last.position.z, 2.0f - 0.35f);
        // The whole trail is checked because the final height alone would hide a brief hop onto
        // the ledge.
        for (const Vec3& p : trail) ASSERT_LT(p.y, c.obstacle) << "never got on top";
    }
}

// The 0.25 ledge appears with offsets 0.3 and 0, so the offset alone decides between climbing and
// being stopped.
INSTANTIATE_TEST_SUITE_P(Ledges, StepOffset,
                         ::testing::Values(StepCase{0.10f, 0.3f, true}, StepCase{0.25f, 0.3f, true},
                                           StepCase{0.45f, 0.5f, true}, StepCase{0.60f, 0.3f, false},
                                           StepCase{1.00f, 0.3f, false}, StepCase{0.25f, 0.0f, false}));

class Slope : public CharacterFixture, public ::testing::WithParamInterface<float> {};

TEST_P(Slope, WalksUpWalkableRampsOnly) {
    float degrees = GetParam();
    // A ramp whose top surface leaves the floor at z = 2 and rises towards +z.
    Quat tilt = Quat::angleAxis(degrees, {1, 0, 0});
    // The top face must lean towards -z for the ramp to rise towards +z. Which sign of the angle
    // does that depends on the rotation convention, so it is tested here and turned round if
    // needed.
    if ((tilt * Vec3::up()).z > 0) tilt = Quat::angleAxis(-degrees, {1, 0, 0});
    Vec3 normal = tilt * Vec3::up();
    Vec3 along = tilt * Vec3::forward();
    const float halfThickness = 0.1f, halfLength = 5.0f;
    // The box is placed by its centre: half the thickness below the top face and half the length
    // up the slope, which brings the lower edge of the top face exactly to y = 0, z = 2.
    addBox(world, {4, 2 * halfThickness, 2 * halfLength},
           Vec3{0, 0, 2} - normal * halfThickness + along * halfLength, tilt);
    spawn({0, 0.5f, 0});  // slope limit 45
    settle();
    for (int i = 0; i < 90; ++i) frame({0, 0, 3});
    if (degrees < 45) {
        // The feet are compared with the ramp's height at the same z, less a fifth: at z = 4 on 35
        // degrees the surface is at 1.40 and the feet must be above 1.12.
        EXPECT_GT(last.position.y, 0.8f * (last.position.z - 2) * std::tan(degrees * kDegToRad));
        EXPECT_TRUE(last.grounded);
    } else {
        EXPECT_LT(last.position.y, 0.05f);
        EXPECT_LT(last.position.z, 2.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Degrees, Slope, ::testing::Values(20.0f, 35.0f, 60.0f, 75.0f));

// A closed room with thin walls and scattered (some rotated) crates; the character runs
// around at up to 10 units/s, turning at random. It must never leave the room nor sink
// into a crate.
TEST_F(CharacterFixture, RandomRunInAClutteredRoomStaysOutOfEverything) {
    const float half = 6.0f, wall = 0.2f;
    // Wall centres lie half a thickness outside, so the inner faces are at exactly 6 and the
    // capsule's axis may go no further than 5.5.
    addBox(world, {2 * half, 3, wall}, {0, 1.5f, half + wall / 2});
    addBox(world, {2 * half, 3, wall}, {0, 1.5f, -half - wall / 2});
    addBox(world, {wall, 3, 2 * half}, {half + wall / 2, 1.5f, 0});
    addBox(world, {wall, 3, 2 * half}, {-half - wall / 2, 1.5f, 0});
    // The fixed seed repeats the same crates and turns, so a reported frame number can be reached
    // again.
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int i = 0; i < 12; ++i) {
        Vec3 size{0.4f + unit(rng), 0.1f + 1.5f * unit(rng), 0.4f + unit(rng)};
        Vec3 at{(unit(rng) * 2 - 1) * (half - 1.5f), size.y / 2, (unit(rng) * 2 - 1) * (half - 1.5f)};
        // A crate in the middle is shifted to an x between 1.3 and 3.7.
        if (std::fabs(at.x) < 1.2f && std::fabs(at.z) < 1.2f) at.x += 2.5f;  // keep the spawn clear
        addBox(world, size, at, Quat::euler({0, 90 * unit(rng), 0}));
    }
    spawn({0, 0.5f, 0});
    settle();
    std::vector<OverlapHit> hits;
    QueryFilter solids;
    // The probe spheres lie inside the character's own capsule, so it has to be left out of the
    // results.
    solids.ignore = character;
    Vec3 velocity;
    int blocked = 0;
    for (int i = 0; i < 3000; ++i) {
        // A new heading and a speed from 2 to 10 units/s every 40 frames, long enough to run up
        // against something and keep pushing.
        if (i % 40 == 0) {
            float a = unit(rng) * 2 * kPi;
            velocity = Vec3{std::cos(a), 0, std::sin(a)} * (2 + 8 * unit(rng));
        }
        frame(velocity);
        blocked += (last.flags & kCollidedSides) != 0;
        Vec3 p = last.position;
        ASSERT_LT(std::fabs(p.x), half - kRadius + 1e-3f) << "frame " << i;
        ASSERT_LT(std::fabs(p.z), half - kRadius + 1e-3f) << "frame " << i;
        ASSERT_GT(p.y, -1e-3f) << "frame " << i;
        // Spheres slightly inside the capsule, bottom to top, must touch nothing.
        for (float h : {kRadius, 1.0f, 2.0f - kRadius}) {
            // Heights 0.5, 1.0 and 1.5 above the feet follow the axis of the 2-unit capsule. The
            // radius is 0.01 short so that mere contact does not count as overlap.
            world.overlapSphere(p + Vec3{0, h, 0}, kRadius - 0.01f, solids, hits);
            ASSERT_TRUE(hits.empty()) << "frame " << i << " height " << h;
        }
    }
    EXPECT_GT(blocked, 300) << "the run must spend a good part of its time against walls and crates";
}

// The starts at z = 2.8 and 4.2 lie on either side of the wall's middle at 3.5, so the nearest
// ways out are opposite. The tolerance of 0.01 is below the skin: the push must end at contact,
// 2.5 and 4.5, not a skin's width away.
TEST_F(CharacterFixture, IsPushedOutOfAColliderItStartsInOnTheNearSide) {
    addBox(world, {20, 3, 1}, {0, 1.5f, 3.5f});  // z from 3 to 4
    ColliderId front = spawn({0, kSkin, 2.8f});
    ColliderId back = world.createCharacter({}, {5, kSkin, 4.2f});
    Vec3 a = world.move(front, {0, -0.01f, 0}).position;
    Vec3 b = world.move(back, {0, -0.01f, 0}).position;
    EXPECT_NEAR(a.z, 3.0f - kRadius, 0.01f);
    EXPECT_NEAR(b.z, 4.0f + kRadius, 0.01f);
    EXPECT_NEAR(b.x, 5.0f, 1e-3f);
}

TEST_F(CharacterFixture, HeadBumpStopsARise) {
    addBox(world, {10, 1, 10}, {0, 3.0f, 0});  // ceiling underside at y = 2.5
    spawn({0, 0.5f, 0});
    settle();
    // Asks for 2 units although the 2-unit capsule has only about 0.5 of headroom, so the ceiling
    // must cut the move short.
    MoveResult r = world.move(character, {0, 2.0f, 0});
    EXPECT_TRUE(r.flags & kCollidedAbove);
    EXPECT_NEAR(r.position.y, 2.5f - 2.0f - kSkin, 0.005f);
}

TEST_F(CharacterFixture, CharactersBlockEachOtherAndIgnoreTriggers) {
    ColliderDesc zone;
    zone.shape = ColliderShape::box({2, 2, 2});
    zone.pose.position = {0, 1, 3};
    zone.isTrigger = true;
    zone.userValue = 9;
    world.create(zone);
    // It stands well past the zone, which ends at z = 4, and so causes no trigger events of its
    // own.
    ColliderId other = world.createCharacter({}, {0, kSkin, 7});
    spawn({0, 0.5f, 0});
    settle();
    int enters = 0, leaves = 0;
    // The walk asks for 8 units but must end at 5.98, against the other capsule. By then it has
    // crossed the zone from z = 2 to 4 completely, hence one enter and one leave.
    for (int i = 0; i < 120; ++i) {
        frame({0, 0, 4});
        world.move(other, {0, -0.05f, 0});
        for (const TriggerEvent& e : world.step()) {
            ASSERT_EQ(e.triggerUser, 9u);
            ASSERT_EQ(e.otherUser, 77u);
            enters += e.phase == TriggerPhase::Enter;
            leaves += e.phase == TriggerPhase::Leave;
        }
    }
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(leaves, 1);
    EXPECT_NEAR(last.position.z, 7.0f - 2 * kRadius - kSkin, 0.01f);  // stopped by the other capsule
}

TEST_F(CharacterFixture, DisabledOrNonCharacterIdsDoNotMove) {
    spawn({0, 1, 0});
    world.setEnabled(character, false);
    MoveResult r = world.move(character, {1, 0, 0});
    // A refused move is reported through valid and still returns the unchanged position.
    EXPECT_FALSE(r.valid);
    EXPECT_EQ(r.position, (Vec3{0, 1, 0}));
    world.setEnabled(character, true);
    EXPECT_TRUE(world.move(character, {1, 0, 0}).valid);
    EXPECT_FALSE(world.setShape(character, ColliderShape::sphere(1)));
    ColliderId box = addBox(world, {1, 1, 1}, {10, 0, 0});
    EXPECT_FALSE(world.move(box, {1, 0, 0}).valid);
    // The id is kept after the character is gone; using it must fail quietly.
    world.destroy(character);
    EXPECT_FALSE(world.move(character, {1, 0, 0}).valid);
}

}  // namespace
}  // namespace sf::physics
