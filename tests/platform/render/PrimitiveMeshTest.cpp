#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/PrimitiveMesh.h"

using namespace sf;
using namespace sf::render;

namespace {

struct PrimitiveCase {
    Primitive primitive;
    const char* name;
    size_t vertices, indices;
    Vec3 min, max;
    bool closed;
    double volume;  // of the tessellated solid, closed shapes only
    int detail = 0;
};
// Named in test output by its name, not a dump of its bytes (which holds a pointer, so test
// names would change from build to build).
void PrintTo(const PrimitiveCase& c, std::ostream* os) { *os << c.name; }

// Round shapes use 32, 24, 16 and 8 segments and half as many rings at detail 0 to 3; the
// volumes are those of the tessellated solids (prismatoid bands between regular n-gons), a
// little under pi/6, pi/2 and pi/4 + pi/6 of the smooth shapes.
const PrimitiveCase kCases[] = {
    {Primitive::Box, "Box", 24, 36, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true, 1.0},
    {Primitive::Sphere, "Sphere", 33 * 17, 32 * 14 * 6 + 2 * 32 * 3, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f},
     true, 0.5152},
    {Primitive::Cylinder, "Cylinder", 33 * 2 + 2 * 34, 32 * 6 + 2 * 32 * 3, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f},
     true, 1.5607},
    {Primitive::Capsule, "Capsule", 33 * 18, 32 * 15 * 6 + 2 * 32 * 3, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true,
     1.2956},
    {Primitive::Sphere, "Sphere24", 25 * 13, 24 * 10 * 6 + 2 * 24 * 3, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f},
     true, 0.5088, 1},
    {Primitive::Sphere, "Sphere16", 17 * 9, 16 * 6 * 6 + 2 * 16 * 3, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f},
     true, 0.4908, 2},
    {Primitive::Sphere, "Sphere8", 9 * 5, 8 * 2 * 6 + 2 * 8 * 3, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true,
     0.4024, 3},
    {Primitive::Cylinder, "Cylinder24", 25 * 2 + 2 * 26, 24 * 6 + 2 * 24 * 3, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f},
     true, 1.5529, 1},
    {Primitive::Cylinder, "Cylinder16", 17 * 2 + 2 * 18, 16 * 6 + 2 * 16 * 3, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f},
     true, 1.5307, 2},
    {Primitive::Capsule, "Capsule24", 25 * 14, 24 * 11 * 6 + 2 * 24 * 3, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true,
     1.2853, 1},
    {Primitive::Capsule, "Capsule16", 17 * 10, 16 * 7 * 6 + 2 * 16 * 3, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true,
     1.2562, 2},
    {Primitive::Capsule, "Capsule8", 9 * 6, 8 * 3 * 6 + 2 * 8 * 3, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true,
     1.1095, 3},
    {Primitive::Plane, "Plane", 4, 6, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, false, 0},
    {Primitive::Quad, "Quad", 4, 6, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false, 0},
};

class PrimitiveMeshTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveMeshTest, SizeCountsAndNormals) {
    const PrimitiveCase& c = GetParam();
    MeshData m = buildPrimitiveMesh(c.primitive, c.detail);
    EXPECT_EQ(m.vertices.size(), c.vertices);
    ASSERT_EQ(m.indices.size(), c.indices);
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const MeshVertex& v : m.vertices) {
        EXPECT_NEAR(v.normal.length(), 1.0f, 1e-4f);
        EXPECT_GE(v.uv.x, 0.f);
        EXPECT_LE(v.uv.x, 1.f);
        EXPECT_GE(v.uv.y, 0.f);
        EXPECT_LE(v.uv.y, 1.f);
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], v.position[a]);
            hi[a] = std::max(hi[a], v.position[a]);
        }
    }
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(lo[a], c.min[a], 1e-5f) << "axis " << a;
        EXPECT_NEAR(hi[a], c.max[a], 1e-5f) << "axis " << a;
    }
    for (auto i : m.indices) ASSERT_LT(i, m.vertices.size());
}

// Every triangle must face where its vertex normals point: counter-clockwise on screen
// from outside, which in this left-handed world is cross(b - a, c - a) against the normal.
// A closed mesh wound that way encloses a negative signed volume of the expected size.
TEST_P(PrimitiveMeshTest, WindingFacesOutwards) {
    const PrimitiveCase& c = GetParam();
    MeshData m = buildPrimitiveMesh(c.primitive, c.detail);
    double signedVolume = 0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const MeshVertex& a = m.vertices[m.indices[t]];
        const MeshVertex& b = m.vertices[m.indices[t + 1]];
        const MeshVertex& d = m.vertices[m.indices[t + 2]];
        Vec3 face = cross(b.position - a.position, d.position - a.position);
        ASSERT_GT(face.length(), 1e-7f) << "degenerate triangle " << t / 3;
        Vec3 n = a.normal + b.normal + d.normal;
        EXPECT_LT(dot(face, n), 0.f) << c.name << " triangle " << t / 3;
        signedVolume += dot(a.position, cross(b.position, d.position)) / 6.0;
    }
    if (c.closed) {
        EXPECT_NEAR(-signedVolume, c.volume, 1e-3) << c.name;
    }
}

// A faceted primitive is lit once per face in the vertex stage, taking one vertex's normal for
// the whole triangle: that holds only if the three normals of every triangle are the same.
// A round one must not be taken for faceted, or its shading would turn to facets.
TEST_P(PrimitiveMeshTest, FacetedExactlyWhenEveryTriangleHasOneNormal) {
    const PrimitiveCase& c = GetParam();
    MeshData m = buildPrimitiveMesh(c.primitive, c.detail);
    int smooth = 0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const Vec3& a = m.vertices[m.indices[t]].normal;
        const Vec3& b = m.vertices[m.indices[t + 1]].normal;
        const Vec3& d = m.vertices[m.indices[t + 2]].normal;
        if (!(a == b && a == d)) ++smooth;
    }
    if (primitiveIsFaceted(c.primitive)) {
        EXPECT_EQ(smooth, 0) << c.name;
    } else {
        EXPECT_GT(smooth, 0) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(All, PrimitiveMeshTest, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A level is the coarsest whose outline stays within a third of a pixel of the circle:
// r (1 - cos(pi / n)) for n segments at r pixels. Flat shapes have one level, and asking for
// a level beyond the last gives the last. The shadow map takes half the segments, or the
// nearest level above that.
TEST(PrimitiveMesh, LevelOfDetailFollowsTheRadiusOnScreen) {
    const struct {
        float radiusPixels;
        int detail;
        int shadowSegments;
    } cases[] = {{0.5f, 3, 8},  {4.f, 3, 8},   {4.1f, 2, 8},    {16.f, 2, 8}, {16.1f, 1, 16},
                 {36.f, 1, 16}, {36.1f, 0, 16}, {400.f, 0, 16}, {-1.f, 3, 8}};
    for (const auto& c : cases) {
        const int d = roundDetailFor(c.radiusPixels);
        EXPECT_EQ(d, c.detail) << c.radiusPixels << " px";
        const double segments = roundSegments(d);
        if (c.radiusPixels > 0 && d > 0) {
            EXPECT_LE(c.radiusPixels * (1 - std::cos(3.14159265358979 / segments)), 0.32) << c.radiusPixels;
        }
        EXPECT_EQ(roundSegments(shadowDetailFor(d)), c.shadowSegments) << c.radiusPixels << " px";
    }
    EXPECT_EQ(primitiveDetailLevels(Primitive::Box), 1);
    EXPECT_EQ(primitiveDetailLevels(Primitive::Capsule), kRoundDetailLevels);
    EXPECT_EQ(buildPrimitiveMesh(Primitive::Sphere, 9).indices.size(), buildPrimitiveMesh(Primitive::Sphere, 3).indices.size());
    EXPECT_EQ(buildPrimitiveMesh(Primitive::Box, 2).indices.size(), 36u);
}

// Round surfaces are smooth-shaded: a vertex normal points from the shape's axis out
// through the vertex, not along a face.
TEST(PrimitiveMesh, SphereNormalsAreRadial) {
    MeshData m = buildPrimitiveMesh(Primitive::Sphere);
    for (const MeshVertex& v : m.vertices) {
        EXPECT_NEAR(v.position.length(), 0.5f, 1e-5f);
        EXPECT_NEAR(dot(v.normal, v.position.normalized()), 1.f, 1e-4f);
    }
}

}  // namespace
