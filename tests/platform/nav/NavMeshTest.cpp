#include "platform/nav/NavMesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "tests/platform/nav/NavTestFloors.h"

namespace sf::nav {
namespace {

using test::block;
using test::distanceXZ;
using test::footprintDistance;
using test::slab;

// Every point of the polyline, sampled every 5 cm, keeps at least `clearance` from the box.
float minClearance(const std::vector<Vec3>& corners, const NavBox& box) {
    float best = 1e9f;
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        const int steps = std::max(1, static_cast<int>(distance(corners[i], corners[i + 1]) / 0.05f));
        for (int k = 0; k <= steps; ++k)
            best = std::min(best, footprintDistance(lerp(corners[i], corners[i + 1], float(k) / float(steps)), box));
    }
    return best;
}

float pathLength(const std::vector<Vec3>& corners) {
    float len = 0;
    for (size_t i = 0; i + 1 < corners.size(); ++i) len += distance(corners[i], corners[i + 1]);
    return len;
}

TEST(NavMesh, PathGoesAroundWallAndFollowsRebuilds) {
    NavMesh mesh;
    mesh.addWalkable(slab(0, 0, 20, 20));
    // A partition thinner than a voxel column (0.15), between two column centres: only
    // conservative rasterisation sees it.
    const NavBox wall = block(0, 0.05f, 12, 0.05f);
    const ShapeId wallId = mesh.addObstacle(wall);
    EXPECT_EQ(mesh.version(), 0u);
    EXPECT_TRUE(mesh.dirty());
    ASSERT_TRUE(mesh.build());
    EXPECT_FALSE(mesh.dirty());
    EXPECT_EQ(mesh.version(), 1u);
    EXPECT_GT(mesh.lastBuild().polygons, 0);

    const Vec3 from{0, 0, -5}, to{0, 0, 5};
    std::vector<Vec3> corners;
    ASSERT_EQ(mesh.findPath(from, to, corners), PathStatus::Complete);
    ASSERT_GE(corners.size(), 3u);
    EXPECT_LT(distanceXZ(corners.front(), from), 0.01f);
    EXPECT_LT(distanceXZ(corners.back(), to), 0.01f);
    // Around one end of the wall, about the agent radius (0.4) clear of it: the corners hug the
    // eroded boundary, whose simplified outline may trim a few centimetres off at the corner.
    EXPECT_GT(minClearance(corners, wall), 0.35f);
    EXPECT_GT(pathLength(corners), 2 * std::hypot(6.4f, 5.f) - 0.1f);

    // Without the wall the path is a straight line again.
    ASSERT_TRUE(mesh.removeShape(wallId));
    EXPECT_FALSE(mesh.removeShape(wallId));
    ASSERT_TRUE(mesh.build());
    ASSERT_EQ(mesh.findPath(from, to, corners), PathStatus::Complete);
    EXPECT_EQ(corners.size(), 2u);

    // A wall across the whole floor splits it in two: the path stops short of the wall.
    const ShapeId split = mesh.addObstacle(block(0, 0, 30, 0.3f));
    ASSERT_TRUE(mesh.build());
    ASSERT_EQ(mesh.findPath(from, to, corners), PathStatus::Partial);
    EXPECT_LT(corners.back().z, -0.4f);
    EXPECT_GT(corners.back().z, -1.0f);

    // Moving the wall to the floor's edge opens the floor again.
    ASSERT_TRUE(mesh.setShape(split, block(0, 12, 30, 0.3f)));
    EXPECT_FALSE(mesh.setShape(9999, block(0, 0, 1, 1)));
    ASSERT_TRUE(mesh.build());
    EXPECT_EQ(mesh.findPath(from, to, corners), PathStatus::Complete);
    EXPECT_EQ(mesh.version(), 4u);
}

// Furniture shows at zero size while it grows in: that build keeps the data before it, and
// counts as a build; once the box has volume the mesh is built anew around it.
TEST(NavMesh, BuildWithNothingNewOfVolumeKeepsItsData) {
    NavMesh mesh;
    mesh.addWalkable(slab(0, 0, 20, 20));
    ASSERT_TRUE(mesh.build());
    EXPECT_FALSE(mesh.lastBuild().reused);
    const int polygons = mesh.lastBuild().polygons;

    const ShapeId growing = mesh.addObstacle(block(0, 0, 0, 0));
    mesh.addWalkable(NavBox{{0, 0, 30}, {4, 0, 4}});  // a floor of no thickness adds nothing either
    ASSERT_TRUE(mesh.dirty());
    ASSERT_TRUE(mesh.build());
    EXPECT_TRUE(mesh.lastBuild().reused);
    EXPECT_FALSE(mesh.dirty());
    EXPECT_EQ(mesh.version(), 2u);
    EXPECT_EQ(mesh.lastBuild().polygons, polygons);

    const Vec3 from{0, 0, -5}, to{0, 0, 5};
    std::vector<Vec3> corners;
    ASSERT_EQ(mesh.findPath(from, to, corners), PathStatus::Complete);
    EXPECT_EQ(corners.size(), 2u);

    ASSERT_TRUE(mesh.setShape(growing, block(0, 0, 12, 0.3f)));
    ASSERT_TRUE(mesh.build());
    EXPECT_FALSE(mesh.lastBuild().reused);
    EXPECT_EQ(mesh.version(), 3u);
    ASSERT_EQ(mesh.findPath(from, to, corners), PathStatus::Complete);
    EXPECT_GE(corners.size(), 3u);

    // Shrunk to nothing again: the input equals the first build's, not the last one's, so the
    // mesh is built anew and the path is straight again.
    ASSERT_TRUE(mesh.setShape(growing, block(0, 0, 0, 0)));
    ASSERT_TRUE(mesh.build());
    EXPECT_FALSE(mesh.lastBuild().reused);
    ASSERT_EQ(mesh.findPath(from, to, corners), PathStatus::Complete);
    EXPECT_EQ(corners.size(), 2u);
}

TEST(NavMesh, EndpointsOffTheMesh) {
    NavMesh mesh;
    mesh.addWalkable(slab(0, 0, 20, 20));
    const NavBox crate = block(2, 0, 2, 2);
    mesh.addObstacle(crate);
    ASSERT_TRUE(mesh.build());
    std::vector<Vec3> corners;

    // A destination inside an obstacle resolves to the closest walkable point: the crate's
    // nearest face (x = 1 is 0.7 away from x = 1.7, z = +-1 are 1.0, x = 3 is 1.3), less the
    // clearance.
    ASSERT_EQ(mesh.findPath({-6, 0, 0}, {1.7f, 0, 0}, corners), PathStatus::Complete);
    EXPECT_NEAR(corners.back().x, 1.0f - 0.4f, 0.2f);
    EXPECT_NEAR(corners.back().z, 0.f, 0.2f);
    EXPECT_GT(footprintDistance(corners.back(), crate), 0.3f);

    std::optional<Vec3> nearest = mesh.nearestPoint({2.6f, 0, 0.2f});
    ASSERT_TRUE(nearest.has_value());
    EXPECT_NEAR(nearest->x, 3.0f + 0.4f, 0.2f);
    EXPECT_NEAR(nearest->z, 0.2f, 0.2f);

    // Beyond the 2-unit search box there is nothing to project onto.
    EXPECT_EQ(mesh.findPath({-6, 0, 0}, {0, 0, 40}, corners), PathStatus::Failed);
    EXPECT_TRUE(corners.empty());
    EXPECT_EQ(mesh.findPath({0, 10, 0}, {-6, 0, 0}, corners), PathStatus::Failed);
    EXPECT_FALSE(mesh.nearestPoint({0, 0, 40}).has_value());
    EXPECT_TRUE(mesh.nearestPoint({0, 0, 40}, {1, 1, 31}).has_value());
}

TEST(NavMesh, RememberedEndsGiveTheSameCorners) {
    // Two floors; the ends are kept across a rebuild of the first and a switch between them.
    NavMesh a, b;
    a.addWalkable(slab(0, 0, 20, 20));
    const ShapeId desk = a.addObstacle(block(0, 0, 6, 1));
    a.addObstacle(block(5, 4, 1, 5, 30));
    b.addWalkable(slab(0, 0, 12, 12));
    b.addObstacle(block(-2, 1, 1, 6));
    ASSERT_TRUE(a.build());
    ASSERT_TRUE(b.build());
    // A few points, so that ends come again: on the floors, beyond them (no mesh near) and
    // one that differs from another only in the sign of a zero.
    const Vec3 points[] = {{-6, 0, -6}, {6, 0, 7}, {0, 0, 3}, {-0.f, 0, -3}, {0, 0, -3}, {3, 0, -8},
                           {-8, 0, 5},  {30, 0, 0}, {4.5f, 0, 4}, {-5, 0, 0.2f}};
    PathEnds ends;
    std::vector<Vec3> plain, kept;
    unsigned seed = 1;
    auto pick = [&] {
        seed = seed * 1103515245u + 12345u;
        return points[(seed >> 16) % std::size(points)];
    };
    for (int i = 0; i < 400; ++i) {
        if (i == 150) {
            ASSERT_TRUE(a.setShape(desk, block(0, 1, 8, 1)));
            ASSERT_TRUE(a.build());
        }
        const NavMesh& mesh = (i / 50) % 3 == 2 ? b : a;
        const Vec3 from = pick(), to = pick();
        const PathStatus want = mesh.findPath(from, to, plain);
        const PathStatus got = mesh.findPath(from, to, kept, ends);
        ASSERT_EQ(got, want) << "call " << i;
        ASSERT_EQ(kept.size(), plain.size()) << "call " << i;
        EXPECT_EQ(std::memcmp(kept.data(), plain.data(), plain.size() * sizeof(Vec3)), 0) << "call " << i;
    }
}

TEST(NavMesh, WhatIsOnTheMesh) {
    NavMeshSettings settings;
    NavMesh mesh(settings);
    mesh.addWalkable(slab(0, 0, 20, 20));
    mesh.addWalkable(slab(15, 0, 10, 20));               // meets the first slab edge to edge
    mesh.addObstacle(block(-5, 5, 1, 8, 90));            // yaw 90: lies along x, from x = -9 to -1
    mesh.addObstacle(block(15, 4, 1, 8, 30));            // yaw 30: its +z end leans towards +x
    mesh.addObstacle(block(5, 5, 2, 2, 45));             // diamond, corners 1.41 from its centre
    mesh.addObstacle(block(-5, -5, 2, 2, 0, 0.1f));      // lower than maxClimb: blocks anyway
    mesh.addObstacle({{5, 3.5f, -5}, {2, 1, 2}, 0});     // hanging 3 units up: floor below is free
    mesh.addObstacle({{0, 1.2f, -5}, {2, 0.4f, 2}, 0});  // lower than the agent: floor below is not
    ASSERT_TRUE(mesh.build());

    struct Case {
        Vec3 p;
        bool on;
        const char* what;
    };
    const Case cases[] = {
        {{0, 0, 0}, true, "open floor"},
        {{0, 0.3f, 0}, true, "slightly above the floor"},
        {{0, 3, 0}, false, "far above the floor"},
        {{10, 0, 0}, true, "seam between slabs"},
        {{19, 0, 0}, true, "second slab"},
        {{9.9f, 0, 9.8f}, false, "within the radius of the floor edge"},
        {{0, 0, 11}, false, "beyond the floor"},
        {{-8, 0, 5}, false, "inside the yawed long box"},
        {{-5, 0, 8}, true, "where the box would be without its yaw"},
        {{16.5f, 0, 6.6f}, false, "inside the yaw 30 box"},
        {{13.5f, 0, 6.6f}, true, "where the box would be with yaw -30"},
        {{5, 0, 5}, false, "inside the diamond"},
        {{6.2f, 0, 6.2f}, true, "corner of the diamond's bounds, outside the diamond"},
        {{5, 0, 6.6f}, false, "within the radius of the diamond's tip"},
        {{-5, 0, -5}, false, "on the low obstacle"},
        {{5, 0, -5}, true, "under the hanging obstacle"},
        {{0, 0, -5}, false, "under the low overhang"},
    };
    for (const Case& c : cases) EXPECT_EQ(mesh.isOnMesh(c.p), c.on) << c.what;
}

TEST(NavMesh, NothingWalkableMeansNoMesh) {
    NavMesh mesh;
    EXPECT_FALSE(mesh.isOnMesh({0, 0, 0}));  // before any build
    mesh.addWalkable(slab(0, 0, 10, 10));
    ASSERT_TRUE(mesh.build());
    EXPECT_TRUE(mesh.isOnMesh({0, 0, 0}));

    // A floor covered by an obstacle, then no floor at all: both build empty meshes.
    mesh.addObstacle(block(0, 0, 12, 12));
    ASSERT_TRUE(mesh.build());
    EXPECT_EQ(mesh.lastBuild().polygons, 0);
    EXPECT_FALSE(mesh.nearestPoint({0, 0, 0}).has_value());
    mesh.clearShapes();
    ASSERT_TRUE(mesh.build());
    std::vector<Vec3> corners;
    EXPECT_EQ(mesh.findPath({0, 0, 0}, {1, 0, 0}, corners), PathStatus::Failed);

    // A floor too large for the voxel grid fails and keeps the previous mesh.
    mesh.addWalkable(slab(0, 0, 10, 10));
    ASSERT_TRUE(mesh.build());
    const std::uint32_t version = mesh.version();
    mesh.addWalkable(slab(0, 0, 400, 400));
    EXPECT_FALSE(mesh.build());
    EXPECT_TRUE(mesh.dirty());
    EXPECT_EQ(mesh.version(), version);
    EXPECT_TRUE(mesh.isOnMesh({0, 0, 0}));
}

}  // namespace
}  // namespace sf::nav
