#include "platform/nav/Crowd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/nav/NavMesh.h"
#include "tests/support/AllocationCounter.h"
#include "tests/platform/nav/NavTestFloors.h"

namespace sf::nav {
namespace {

using test::block;
using test::distanceXZ;
using test::footprintDistance;
using test::slab;

constexpr float kDt = 1.f / 60.f;
// The mesh keeps the agent's centre a radius (0.4) or a little more from obstacles, so its
// body never overlaps them.
constexpr float kMinClearance = 0.4f;

float yawDifference(float a, float b) {
    float d = std::fmod(a - b + 540.f, 360.f) - 180.f;
    return std::fabs(d);
}

NavMesh& buildOrDie(NavMesh& mesh) {
    EXPECT_TRUE(mesh.build());
    return mesh;
}

TEST(Crowd, WalksAroundABoxAndArrives) {
    NavMesh mesh;
    mesh.addWalkable(slab(0, 0, 20, 20));
    const NavBox box = block(0, 0, 3, 3);
    mesh.addObstacle(box);
    Crowd crowd(buildOrDie(mesh));

    AgentParams params;
    params.stoppingDistance = 0.3f;
    params.angularSpeed = 360;
    const AgentId agent = crowd.addAgent({0, 0, -6}, params);
    ASSERT_TRUE(agent);
    const Vec3 target{0.5f, 0, 6};

    float minClearance = 1e9f, maxRemaining = 0;
    int arrivedAt = -1;
    for (int step = 0; step < 1200 && arrivedAt < 0; ++step) {
        const float yawBefore = crowd.facingYaw(agent);
        ASSERT_TRUE(crowd.setDestination(agent, target));
        crowd.update(kDt);
        minClearance = std::min(minClearance, footprintDistance(crowd.position(agent), box));
        maxRemaining = std::max(maxRemaining, crowd.remainingDistance(agent));
        ASSERT_LE(crowd.velocity(agent).length(), params.maxSpeed + 1e-3f) << "step " << step;
        ASSERT_LE(yawDifference(crowd.facingYaw(agent), yawBefore), params.angularSpeed * kDt + 1e-3f);
        if (crowd.arrived(agent)) arrivedAt = step;
    }
    ASSERT_GT(arrivedAt, 0) << "never arrived";
    EXPECT_LT(arrivedAt, 8 * 60);  // a ~14-unit walk at 3.5 units/s
    EXPECT_GE(minClearance, kMinClearance);
    EXPECT_LE(distance(crowd.position(agent), target), params.stoppingDistance + 0.05f);
    EXPECT_LE(crowd.remainingDistance(agent), params.stoppingDistance + 0.05f);
    EXPECT_GT(maxRemaining, 12.f);  // the remaining path went around the box at first
    EXPECT_LT(maxRemaining, 16.f);
    EXPECT_FALSE(crowd.hasPath(agent));
    // The last leg heads towards +z, and so does the facing.
    EXPECT_GT((crowd.facing(agent) * Vec3::forward()).z, 0.7f);

    // Arrived agents come to rest and stay arrived.
    for (int step = 0; step < 60; ++step) crowd.update(kDt);
    EXPECT_TRUE(crowd.arrived(agent));
    EXPECT_LT(crowd.velocity(agent).length(), 0.05f);
}

TEST(Crowd, FacingTurnsTowardsTheMotionAtItsAngularSpeed) {
    NavMesh mesh;
    mesh.addWalkable(slab(0, 0, 20, 20));
    Crowd crowd(buildOrDie(mesh));
    AgentParams params;
    params.angularSpeed = 90;
    const AgentId agent = crowd.addAgent({-5, 0, 0}, params, 0);  // facing +z
    ASSERT_TRUE(crowd.setDestination(agent, {8, 0, 0}));          // walking +x
    // Turning 90 degrees at 90 degrees/s takes a second, however fast the agent accelerates.
    for (int step = 0; step < 30; ++step) crowd.update(kDt);
    EXPECT_GT(crowd.facingYaw(agent), 20.f);
    EXPECT_LT(crowd.facingYaw(agent), 46.f);
    for (int step = 0; step < 45; ++step) crowd.update(kDt);
    EXPECT_NEAR(crowd.facingYaw(agent), 90.f, 1.f);
    const Vec3 forward = crowd.facing(agent) * Vec3::forward();
    EXPECT_NEAR(forward.x, 1.f, 1e-3f);
    EXPECT_NEAR(crowd.desiredVelocity(agent).x, params.maxSpeed, 0.05f);
}

TEST(Crowd, DestinationInsideAnObstacleResolvesToTheNearestReachablePoint) {
    NavMesh mesh;
    mesh.addWalkable(slab(0, 0, 20, 20));
    const NavBox crate = block(2, 0, 2, 2);
    mesh.addObstacle(crate);
    Crowd crowd(buildOrDie(mesh));
    const AgentId agent = crowd.addAgent({-6, 0, 0});
    ASSERT_TRUE(crowd.setDestination(agent, {1.7f, 0, 0}));
    const std::optional<Vec3> resolved = crowd.destination(agent);
    ASSERT_TRUE(resolved.has_value());
    EXPECT_NEAR(resolved->x, 1.f - 0.4f, 0.2f);  // in front of the crate's nearest face
    EXPECT_NEAR(resolved->z, 0.f, 0.2f);

    bool arrived = false;
    for (int step = 0; step < 600 && !arrived; ++step) {
        crowd.setDestination(agent, {1.7f, 0, 0});
        crowd.update(kDt);
        ASSERT_GE(footprintDistance(crowd.position(agent), crate), kMinClearance);
        arrived = crowd.arrived(agent);
    }
    EXPECT_TRUE(arrived);
    EXPECT_LE(distanceXZ(crowd.position(agent), *resolved), AgentParams{}.stoppingDistance + 0.05f);
}

TEST(Crowd, ObstacleAddedDuringPlayIsWalkedAround) {
    NavMesh mesh;
    mesh.addWalkable(slab(0, 0, 30, 10));
    Crowd crowd(buildOrDie(mesh));
    const AgentId walker = crowd.addAgent({-10, 0, 0});
    const AgentId idler = crowd.addAgent({0.2f, 0, 0.3f}, {}, 30);
    const Vec3 target{10, 0, 0};
    ASSERT_TRUE(crowd.setDestination(walker, target));
    for (int step = 0; step < 60; ++step) crowd.update(kDt);
    ASSERT_LT(crowd.position(walker).x, -5.f);  // still short of the coming obstacle

    const Vec3 pos = crowd.position(walker), vel = crowd.velocity(walker);
    const float yaw = crowd.facingYaw(walker);
    ASSERT_GT(vel.length(), 1.f);
    const NavBox added = block(0, 0, 5, 6);  // leaves two 2-unit gaps along the floor's sides
    mesh.addObstacle(added);
    ASSERT_TRUE(mesh.build());
    crowd.syncWithMesh();

    // The walker carries on from where it was, as it was.
    EXPECT_LT(distanceXZ(crowd.position(walker), pos), 1e-4f);
    EXPECT_LT(distance(crowd.velocity(walker), vel), 1e-4f);
    EXPECT_EQ(crowd.facingYaw(walker), yaw);
    ASSERT_TRUE(crowd.destination(walker).has_value());
    EXPECT_LT(distanceXZ(*crowd.destination(walker), target), 0.01f);
    // The idler stood where the obstacle now is, nearly 3 units from its edge: it is pushed
    // out to the nearest free point.
    EXPECT_GE(footprintDistance(crowd.position(idler), added), kMinClearance);
    EXPECT_TRUE(mesh.isOnMesh(crowd.position(idler)));
    EXPECT_EQ(crowd.facingYaw(idler), 30.f);

    bool arrived = false;
    float widest = 0;
    for (int step = 0; step < 1200 && !arrived; ++step) {
        crowd.setDestination(walker, target);
        crowd.update(kDt);
        const Vec3 p = crowd.position(walker);
        ASSERT_GE(footprintDistance(p, added), kMinClearance) << "step " << step;
        widest = std::max(widest, std::fabs(p.z));
        arrived = crowd.arrived(walker);
    }
    EXPECT_TRUE(arrived);
    EXPECT_GT(widest, 3.f);  // went through a side gap
}

TEST(Crowd, UnlockedFloorBecomesReachable) {
    NavMesh mesh;
    mesh.addWalkable(slab(0, 0, 10, 10));
    Crowd crowd(buildOrDie(mesh));
    const AgentId agent = crowd.addAgent({-3, 0, 0});
    const Vec3 target{12, 0, 0};  // on the next zone, not open yet
    EXPECT_FALSE(crowd.setDestination(agent, target));
    crowd.update(kDt);
    EXPECT_FALSE(crowd.setDestination(agent, target));

    mesh.addWalkable(slab(10, 0, 10, 10));  // the zone opens
    ASSERT_TRUE(mesh.build());
    bool arrived = false;
    for (int step = 0; step < 600 && !arrived; ++step) {
        EXPECT_TRUE(crowd.setDestination(agent, target)) << "step " << step;
        crowd.update(kDt);
        arrived = crowd.arrived(agent);
    }
    EXPECT_TRUE(arrived);
    EXPECT_LE(distanceXZ(crowd.position(agent), target), AgentParams{}.stoppingDistance + 0.05f);
}

// Agents stand on the floor they are over: walking up a step onto a raised slab and back
// down, and on after the floor is rebuilt higher, at every step they are on the mesh's
// surface (the build puts it within a few centimetres of the slab's).
TEST(Crowd, AgentsFollowTheFloorUpAndDownAStep) {
    // A floor above the ground (a mezzanine), with a step within the climb height.
    NavBox lower = slab(-5, 0, 10, 6), raised = slab(5, 0, 10, 6);
    lower.center.y += 0.6f;
    raised.center.y += 0.8f;
    NavMesh mesh;
    mesh.addWalkable(lower);
    mesh.addWalkable(raised);
    Crowd crowd(buildOrDie(mesh));
    const AgentId agent = crowd.addAgent({-7, 0.6f, 0});
    ASSERT_TRUE(agent);
    const struct {
        Vec3 target;
        float height;
    } legs[] = {{{7, 0.8f, 1}, 0.8f}, {{-7, 0.6f, -1}, 0.6f}};
    float worst = 0;
    for (const auto& leg : legs) {
        bool arrived = false;
        for (int step = 0; step < 10 * 60 && !arrived; ++step) {
            ASSERT_TRUE(crowd.setDestination(agent, leg.target));
            crowd.update(kDt);
            arrived = crowd.arrived(agent);
            const Vec3 at = crowd.position(agent);
            const std::optional<Vec3> floor = mesh.nearestPoint(at, {0.05f, 1, 0.05f});
            ASSERT_TRUE(floor.has_value()) << "step " << step;
            worst = std::max(worst, std::fabs(at.y - floor->y));
        }
        ASSERT_TRUE(arrived);
        EXPECT_NEAR(crowd.position(agent).y, leg.height, 0.1f);
        EXPECT_LT(distanceXZ(crowd.position(agent), leg.target), 0.25f);
    }
    EXPECT_LT(worst, 0.01f);

    // The floor is raised in a rebuild while the agent walks on it: it goes on on the new one.
    lower.center.y += 0.5f;
    raised.center.y += 0.5f;
    mesh.clearShapes();
    mesh.addWalkable(lower);
    mesh.addWalkable(raised);
    ASSERT_TRUE(mesh.build());
    worst = 0;
    for (int step = 0; step < 2 * 60; ++step) {
        crowd.setDestination(agent, {7, 1.3f, 0});
        crowd.update(kDt);
        const Vec3 at = crowd.position(agent);
        const std::optional<Vec3> floor = mesh.nearestPoint(at, {0.05f, 1, 0.05f});
        ASSERT_TRUE(floor.has_value()) << "step " << step;
        worst = std::max(worst, std::fabs(at.y - floor->y));
    }
    EXPECT_GT(crowd.position(agent).y, 1.f);
    EXPECT_LT(worst, 0.01f);
}

TEST(Crowd, StaleAndNullHandlesAreIgnored) {
    NavMesh mesh;
    mesh.addWalkable(slab(0, 0, 20, 20));
    CrowdSettings settings;
    settings.maxAgents = 3;
    Crowd crowd(buildOrDie(mesh), settings);
    EXPECT_EQ(crowd.capacity(), 3);

    const AgentId a = crowd.addAgent({-2, 0, 0});
    const AgentId b = crowd.addAgent({0, 0, 0});
    const AgentId c = crowd.addAgent({2, 0, 0});
    ASSERT_TRUE(a && b && c);
    EXPECT_FALSE(crowd.addAgent({4, 0, 0})) << "full";
    EXPECT_EQ(crowd.agentCount(), 3);

    ASSERT_TRUE(crowd.removeAgent(b));
    EXPECT_FALSE(crowd.removeAgent(b));
    const AgentId d = crowd.addAgent({0, 0, 3});  // takes b's slot
    ASSERT_TRUE(d);
    EXPECT_NE(d, b);

    for (AgentId stale : {b, AgentId{}}) {
        EXPECT_FALSE(crowd.contains(stale));
        EXPECT_FALSE(crowd.setDestination(stale, {5, 0, 5}));
        EXPECT_FALSE(crowd.stop(stale));
        EXPECT_FALSE(crowd.warp(stale, {1, 0, 1}));
        EXPECT_FALSE(crowd.setParams(stale, {}));
        EXPECT_FALSE(crowd.params(stale).has_value());
        EXPECT_EQ(crowd.position(stale), Vec3{});
        EXPECT_FALSE(crowd.removeAgent(stale));
    }
    // ...and did not reach the agent now in that slot.
    EXPECT_TRUE(crowd.contains(d));
    EXPECT_FALSE(crowd.destination(d).has_value());
    EXPECT_LT(distanceXZ(crowd.position(d), {0, 0, 3}), 1e-3f);
    EXPECT_EQ(crowd.agentCount(), 3);
}

// The crowd makes room as agents join, up to its capacity: those already walking carry on along
// their paths without a jump or a pause, and arrive.
TEST(Crowd, WalkersCarryOnAsTheCrowdFillsUp) {
    NavMesh mesh;
    mesh.addWalkable(slab(0, 0, 40, 40));
    CrowdSettings settings;
    settings.maxAgents = 100;
    Crowd crowd(buildOrDie(mesh), settings);
    std::vector<AgentId> walkers;
    // In file, well apart; those joining later stand at the far side.
    for (int i = 0; i < 30; ++i) walkers.push_back(crowd.addAgent({-10, 0, -18.f + 0.9f * float(i)}));
    auto target = [](int i) { return Vec3{8, 0, -18.f + 0.9f * float(i)}; };
    std::vector<Vec3> last(walkers.size());
    float slowest = 1e9f, widestJump = 0;
    auto step = [&] {
        for (size_t i = 0; i < walkers.size(); ++i) {
            crowd.setDestination(walkers[i], target(int(i)));
            last[i] = crowd.position(walkers[i]);
        }
        crowd.update(kDt);
        float slow = 1e9f;
        for (size_t i = 0; i < walkers.size(); ++i) {
            widestJump = std::max(widestJump, distanceXZ(crowd.position(walkers[i]), last[i]));
            slow = std::min(slow, distanceXZ(crowd.position(walkers[i]), last[i]));
        }
        return slow;
    };
    for (int i = 0; i < 60; ++i) step();  // all under way
    for (int i = 0; i < 70; ++i) {
        ASSERT_TRUE(crowd.addAgent({-18.f + 0.9f * float(i % 40), 0, 19.f - 1.5f * float(i / 40)})) << i;
        slowest = std::min(slowest, step());
    }
    EXPECT_FALSE(crowd.addAgent({0, 0, 0})) << "full";
    EXPECT_EQ(crowd.agentCount(), 100);
    EXPECT_GT(slowest, 0.5f * AgentParams{}.maxSpeed * kDt);           // no one paused
    EXPECT_LT(widestJump, 1.01f * AgentParams{}.maxSpeed * kDt);       // nor jumped
    for (int i = 0; i < 10 * 60; ++i) step();
    for (size_t i = 0; i < walkers.size(); ++i)
        EXPECT_LT(distanceXZ(crowd.position(walkers[i]), target(int(i))), 0.5f) << i;
}

TEST(Crowd, RefusesInvalidAgents) {
    NavMesh mesh;
    mesh.addWalkable(slab(0, 0, 20, 20));
    Crowd crowd(buildOrDie(mesh));
    auto with = [](auto change) {
        AgentParams p;
        change(p);
        return p;
    };
    const AgentParams invalid[] = {
        with([](AgentParams& p) { p.radius = 0; }),
        with([](AgentParams& p) { p.radius = 1.0f; }),  // above maxAgentRadius (0.8)
        with([](AgentParams& p) { p.height = std::numeric_limits<float>::quiet_NaN(); }),
        with([](AgentParams& p) { p.maxSpeed = -1; }),
        with([](AgentParams& p) { p.maxAcceleration = -1; }),
        with([](AgentParams& p) { p.stoppingDistance = -0.1f; }),
    };
    const AgentId ok = crowd.addAgent({0, 0, 0});
    ASSERT_TRUE(ok);
    for (const AgentParams& p : invalid) {
        EXPECT_FALSE(crowd.addAgent({2, 0, 0}, p));
        EXPECT_FALSE(crowd.setParams(ok, p));
    }
    EXPECT_FALSE(crowd.addAgent({0, 0, 50})) << "no mesh near";
    EXPECT_EQ(crowd.agentCount(), 1);
    EXPECT_EQ(crowd.params(ok)->radius, AgentParams{}.radius);

    // An empty crowd on a mesh that was never built accepts no one.
    NavMesh unbuilt;
    Crowd nowhere(unbuilt);
    EXPECT_FALSE(nowhere.addAgent({0, 0, 0}));
}

TEST(Crowd, HeadOnAgentsPassEachOther) {
    NavMesh mesh;
    mesh.addWalkable(slab(0, 0, 20, 4));  // an aisle: 3.2 units wide once eroded
    Crowd crowd(buildOrDie(mesh));
    const AgentId a = crowd.addAgent({-6, 0, 0});
    const AgentId b = crowd.addAgent({6, 0, 0});
    const Vec3 targetA{6, 0, 0}, targetB{-6, 0, 0};
    const float touching = 2 * AgentParams{}.radius;

    float closest = 1e9f;
    int step = 0;
    for (; step < 1200 && !(crowd.arrived(a) && crowd.arrived(b)); ++step) {
        crowd.setDestination(a, targetA);
        crowd.setDestination(b, targetB);
        crowd.update(kDt);
        closest = std::min(closest, distanceXZ(crowd.position(a), crowd.position(b)));
    }
    EXPECT_TRUE(crowd.arrived(a));
    EXPECT_TRUE(crowd.arrived(b));
    EXPECT_LT(step, 10 * 60);
    EXPECT_GT(closest, touching * 0.9f);
}

// An agent at rest wants no velocity of its own: one walking through its spot goes round it
// without pushing through, and it keeps its place.
TEST(Crowd, AWalkerGoesRoundAnAgentAtRest) {
    NavMesh mesh;
    mesh.addWalkable(slab(0, 0, 20, 4));
    Crowd crowd(buildOrDie(mesh));
    const Vec3 spot{0, 0, 0.3f};
    const AgentId resting = crowd.addAgent({-1, 0, 0.3f});
    const AgentId walker = crowd.addAgent({-6, 0, 0});
    int step = 0;
    for (; step < 600 && !crowd.arrived(resting); ++step) {
        crowd.setDestination(resting, spot);
        crowd.update(kDt);
    }
    ASSERT_TRUE(crowd.arrived(resting));
    const Vec3 target{6, 0, 0};
    const float touching = 2 * AgentParams{}.radius;
    float closest = 1e9f;
    for (step = 0; step < 1200 && !crowd.arrived(walker); ++step) {
        crowd.setDestination(resting, spot);
        crowd.setDestination(walker, target);
        crowd.update(kDt);
        closest = std::min(closest, distanceXZ(crowd.position(walker), crowd.position(resting)));
    }
    EXPECT_TRUE(crowd.arrived(walker));
    EXPECT_LT(step, 6 * 60);
    EXPECT_GT(closest, touching * 0.9f);
    for (step = 0; step < 300; ++step) {
        crowd.setDestination(resting, spot);
        crowd.update(kDt);
    }
    EXPECT_LT(distanceXZ(crowd.position(resting), spot), 0.3f);
}

// Agents at rest do not move by themselves, but bodies still never pass through them: two
// idlers dropped onto one spot spread apart, and a walker sent onto an idler's spot stops
// short of it.
TEST(Crowd, AgentsAtRestArePushedAsideRatherThanWalkedThrough) {
    NavMesh mesh;
    mesh.addWalkable(slab(0, 0, 20, 10));
    Crowd crowd(buildOrDie(mesh));
    const float touching = 2 * AgentParams{}.radius;

    const AgentId first = crowd.addAgent({0, 0, -3});
    const AgentId second = crowd.addAgent({0.1f, 0, -3});
    for (int step = 0; step < 60; ++step) crowd.update(kDt);
    EXPECT_GT(distanceXZ(crowd.position(first), crowd.position(second)), touching * 0.9f);

    const Vec3 spot{0, 0, 2};
    const AgentId idler = crowd.addAgent(spot);
    const AgentId walker = crowd.addAgent({-6, 0, 2});
    for (int step = 0; step < 5 * 60; ++step) {
        crowd.setDestination(walker, spot);
        crowd.update(kDt);
    }
    EXPECT_GT(distanceXZ(crowd.position(walker), crowd.position(idler)), touching * 0.9f);
}

// A fast walker that lands on an agent at rest within one long step is pushed off it in that
// step: the bodies are kept apart whatever they were before the move.
TEST(Crowd, AWalkerLandingOnAnAgentInOneStepIsPushedOffIt) {
    NavMesh mesh;
    mesh.addWalkable(slab(0, 0, 20, 6));
    Crowd crowd(buildOrDie(mesh));
    AgentParams fast;
    fast.maxSpeed = 20;
    fast.maxAcceleration = 10000;
    const AgentId resting = crowd.addAgent({0, 0, 0});
    const AgentId walker = crowd.addAgent({-6, 0, 0}, fast);
    const float touching = 2 * AgentParams{}.radius;
    float closest = 1e9f;
    for (int step = 0; step < 100; ++step) {
        crowd.setDestination(walker, {0.3f, 0, 0});
        crowd.update(0.1f);
        closest = std::min(closest, distanceXZ(crowd.position(walker), crowd.position(resting)));
    }
    EXPECT_GT(closest, touching * 0.9f);
}

// A line forming at places one unit apart, as customers queue at a desk. Neighbours this
// close keep each other a little short of their places (separation), so the line settles
// rather than arrives: each stands still near its own place, none pushed into another, none
// circling.
TEST(Crowd, ALineOfAgentsSettlesNearItsPlaces) {
    NavMesh mesh;
    mesh.addWalkable(slab(0, 0, 20, 6));
    Crowd crowd(buildOrDie(mesh));
    const Vec3 places[] = {{4, 0, 0}, {3, 0, 0}, {2, 0, 0}, {1, 0, 0}};
    AgentId agents[4];
    for (int i = 0; i < 4; ++i) agents[i] = crowd.addAgent({-6.f + float(i) * 0.2f, 0, -2.f + float(i)});
    const float touching = 2 * AgentParams{}.radius;
    float closest = 1e9f;
    for (int step = 0; step < 10 * 60; ++step) {
        for (int i = 0; i < 4; ++i) crowd.setDestination(agents[i], places[i]);
        crowd.update(kDt);
        for (int i = 0; i < 4; ++i)
            for (int k = i + 1; k < 4; ++k)
                closest = std::min(closest, distanceXZ(crowd.position(agents[i]), crowd.position(agents[k])));
    }
    EXPECT_GT(closest, touching * 0.8f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_LT(distanceXZ(crowd.position(agents[i]), places[i]), 0.4f) << i;
        EXPECT_LT(crowd.velocity(agents[i]).length(), 0.1f) << i;
    }
}

TEST(Crowd, RepeatedDestinationsAreFreeAndNeverAllocate) {
    NavMesh mesh;
    mesh.addWalkable(slab(0, 0, 40, 40));
    for (int i = 0; i < 5; ++i) mesh.addObstacle(block(-12.f + 6.f * float(i), 0, 2, 10));
    Crowd crowd(buildOrDie(mesh));

    const AgentId probe = crowd.addAgent({-18, 0, -18});
    const Vec3 target{15, 0, 15};
    ASSERT_TRUE(crowd.setDestination(probe, target));
    const Vec3 first = *crowd.destination(probe);
    // Within retargetDistance (0.1): ignored; beyond it: taken.
    ASSERT_TRUE(crowd.setDestination(probe, target + Vec3{0.07f, 0, 0}));
    EXPECT_EQ(*crowd.destination(probe), first);
    ASSERT_TRUE(crowd.setDestination(probe, target + Vec3{1, 0, 0}));
    EXPECT_NEAR(crowd.destination(probe)->x, first.x + 1, 1e-3f);
    // An unreachable target stops the agent, also when repeated.
    EXPECT_FALSE(crowd.setDestination(probe, {0, 0, 60}));
    EXPECT_FALSE(crowd.setDestination(probe, {0, 0, 60}));
    EXPECT_FALSE(crowd.destination(probe).has_value());
    EXPECT_FALSE(crowd.hasPath(probe));

    AgentId agents[20];
    for (int i = 0; i < 20; ++i) agents[i] = crowd.addAgent({-18.f + 1.5f * float(i % 10), 0, -18.f + 3.f * float(i / 10)});
    auto frame = [&](int n) {
        for (int i = 0; i < 20; ++i) {
            // A target that jitters by a few centimetres, as a followed object might.
            const float jitter = 0.04f * std::sin(0.7f * float(n) + float(i));
            crowd.setDestination(agents[i], {15.f - 1.5f * float(i % 10) + jitter, 0, 15.f - 3.f * float(i / 10)});
        }
        crowd.update(kDt);
    };
    for (int n = 0; n < 30; ++n) frame(n);
    const long before = sf::test::allocationCount();
    for (int n = 30; n < 150; ++n) frame(n);
    EXPECT_EQ(sf::test::allocationCount() - before, 0);
    for (const AgentId agent : agents) EXPECT_TRUE(crowd.hasPath(agent) || crowd.pathPending(agent));
}

TEST(Crowd, StopWarpAndParameterChanges) {
    NavMesh mesh;
    mesh.addWalkable(slab(0, 0, 30, 30));
    Crowd crowd(buildOrDie(mesh));
    const AgentId agent = crowd.addAgent({-12, 0, 0});
    const Vec3 target{12, 0, 0};
    ASSERT_TRUE(crowd.setDestination(agent, target));
    for (int step = 0; step < 60; ++step) crowd.update(kDt);
    EXPECT_GT(crowd.velocity(agent).length(), 3.f);

    AgentParams slow;
    slow.maxSpeed = 1;
    ASSERT_TRUE(crowd.setParams(agent, slow));
    EXPECT_EQ(crowd.params(agent)->maxSpeed, 1.f);
    for (int step = 0; step < 60; ++step) crowd.update(kDt);
    EXPECT_LE(crowd.velocity(agent).length(), 1.f + 1e-3f);
    EXPECT_TRUE(crowd.hasPath(agent));

    ASSERT_TRUE(crowd.stop(agent));
    EXPECT_FALSE(crowd.destination(agent).has_value());
    EXPECT_EQ(crowd.remainingDistance(agent), 0.f);
    for (int step = 0; step < 60; ++step) crowd.update(kDt);
    EXPECT_LT(crowd.velocity(agent).length(), 0.01f);
    EXPECT_FALSE(crowd.hasPath(agent));
    EXPECT_FALSE(crowd.arrived(agent));

    // A long stopping distance: the agent stops short of the spot instead of walking onto it.
    AgentParams early;
    early.stoppingDistance = 1.5f;
    ASSERT_TRUE(crowd.setParams(agent, early));
    const Vec3 spot = crowd.position(agent) + Vec3{5, 0, 0};
    ASSERT_TRUE(crowd.setDestination(agent, spot));
    for (int step = 0; step < 300 && !crowd.arrived(agent); ++step) crowd.update(kDt);
    ASSERT_TRUE(crowd.arrived(agent));
    for (int step = 0; step < 60; ++step) crowd.update(kDt);
    EXPECT_LT(crowd.velocity(agent).length(), 0.01f);
    EXPECT_GT(distanceXZ(crowd.position(agent), spot), 0.5f);
    EXPECT_LE(distanceXZ(crowd.position(agent), spot), early.stoppingDistance);

    // Warping keeps the destination and drops the velocity.
    ASSERT_TRUE(crowd.setParams(agent, {}));
    ASSERT_TRUE(crowd.setDestination(agent, target));
    for (int step = 0; step < 30; ++step) crowd.update(kDt);
    ASSERT_TRUE(crowd.warp(agent, {8, 0, 6}));
    EXPECT_LT(distanceXZ(crowd.position(agent), {8, 0, 6}), 1e-3f);
    EXPECT_EQ(crowd.velocity(agent), Vec3{});
    EXPECT_FALSE(crowd.warp(agent, {0, 0, 60}));
    bool arrived = false;
    for (int step = 0; step < 300 && !arrived; ++step) {
        crowd.update(kDt);
        arrived = crowd.arrived(agent);
    }
    EXPECT_TRUE(arrived);
    EXPECT_LE(distanceXZ(crowd.position(agent), target), AgentParams{}.stoppingDistance + 0.05f);

    // Displaced from its spot (pushed, or warped as here), an arrived agent walks back.
    ASSERT_TRUE(crowd.warp(agent, target + Vec3{0, 0, 3}));
    crowd.update(kDt);
    EXPECT_FALSE(crowd.arrived(agent));
    for (int step = 0; step < 300 && !crowd.arrived(agent); ++step) crowd.update(kDt);
    EXPECT_TRUE(crowd.arrived(agent));
    EXPECT_LE(distanceXZ(crowd.position(agent), target), AgentParams{}.stoppingDistance + 0.05f);
}

}  // namespace
}  // namespace sf::nav
