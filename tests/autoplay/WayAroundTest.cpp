// The way past customers: the search that plans points in the order of their bounds gives
// the answer of planning every point in ring order, on floors with walls, an island that
// paths end short of and a raised platform.
#include "autoplay/WayAround.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "autoplay/Reading.h"
#include "platform/nav/NavMesh.h"

namespace sf::autoplay {
namespace {

// Every point, both legs: the search as it reads in the header.
std::optional<Vec3> everyPoint(const nav::NavMesh& mesh, Vec3 from, Vec3 to, const std::vector<Vec3>& customers) {
    std::optional<Vec3> best;
    float bestCost = 1e9f;
    std::vector<Vec3> corners;
    for (float r : {1.0f, 2.0f, 3.0f, 4.5f, 6.0f, 8.0f}) {
        for (int k = 0; k < 16; ++k) {
            float a = float(k) * (2 * kPi / 16);
            Vec3 w{from.x + r * std::cos(a), from.y, from.z + r * std::sin(a)};
            std::optional<Vec3> on = mesh.nearestPoint(w, {0.2f, 1.0f, 0.2f});
            if (!on || floorDistance(*on, w) > 0.05f) continue;
            mesh.findPath(from, w, corners);
            if (corners.empty() || customersInTheWay(corners, from, customers) > 0) continue;
            float cost = 0;
            Vec3 prev = from;
            for (Vec3 c : corners) cost += floorDistance(prev, c), prev = c;
            mesh.findPath(w, to, corners);
            if (corners.empty()) continue;
            corners.back() = to;
            for (Vec3 c : corners) cost += floorDistance(prev, c), prev = c;
            cost += 6.0f * float(customersInTheWay(corners, w, customers));
            if (cost < bestCost) {
                bestCost = cost;
                best = w;
            }
        }
    }
    return best;
}

nav::NavBox slab(float cx, float cz, float sx, float sz, float top = 0) {
    return {{cx, top - 0.1f, cz}, {sx, 0.2f, sz}, 0};
}
nav::NavBox block(float cx, float cz, float sx, float sz, float yaw = 0) { return {{cx, 1, cz}, {sx, 2, sz}, yaw}; }

bool sameBits(Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(WayAround, GivesTheAnswerOfPlanningEveryPoint) {
    nav::NavMesh mesh;
    mesh.addWalkable(slab(0, 0, 24, 16));
    // A desk, a turned shelf and a wall with a gap.
    mesh.addObstacle(block(-4, 2, 4, 1.2f));
    mesh.addObstacle(block(5, -3, 3, 0.8f, 30));
    mesh.addObstacle(block(2, 4, 0.4f, 6));
    // An island the floor does not reach: paths to it end short.
    mesh.addWalkable(slab(9, 5.5f, 3, 3));
    mesh.addObstacle(block(9, 3.6f, 5, 0.4f));
    mesh.addObstacle(block(6.9f, 5.5f, 0.4f, 4));
    // A platform too high to climb, which the small box of the search still reaches from the
    // floor's height.
    mesh.addWalkable(slab(-8, -5, 4, 4, 0.7f));
    ASSERT_TRUE(mesh.build());

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-11, 11), z(-7, 7), u(0, 1);
    int found = 0, none = 0;
    for (int i = 0; i < 200; ++i) {
        std::optional<Vec3> start = mesh.nearestPoint({x(rng), 0, z(rng)});
        std::optional<Vec3> end = mesh.nearestPoint({x(rng), 0, z(rng)});
        if (!start || !end) continue;
        const Vec3 from = *start, to = *end;
        // A line of customers across the way, a few more about, and now and then one right at
        // the player.
        std::vector<Vec3> customers;
        const Vec3 mid = from + (to - from) * 0.3f;
        const Vec3 across{-(to.z - from.z), 0, to.x - from.x};
        const float len = std::max(across.length(), 1e-3f);
        const int line = int(u(rng) * 6);
        for (int k = -line; k <= line; ++k) customers.push_back(mid + across * (0.45f * float(k) / len));
        for (int k = 0; k < 4; ++k) customers.push_back({x(rng), 0, z(rng)});
        if (u(rng) < 0.2f) customers.push_back(from + Vec3{0.3f, 0, 0});

        const std::optional<Vec3> want = everyPoint(mesh, from, to, customers);
        const std::optional<Vec3> got = wayAround(mesh, from, to, customers);
        ASSERT_EQ(got.has_value(), want.has_value()) << "case " << i;
        if (want) {
            EXPECT_TRUE(sameBits(*got, *want)) << "case " << i;
            ++found;
        } else {
            ++none;
        }
    }
    // The cases cover both answers.
    EXPECT_GT(found, 50);
    EXPECT_GT(none, 0);
}

}  // namespace
}  // namespace sf::autoplay
