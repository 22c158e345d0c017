#include "platform/render/PrimitiveMesh.h"

#include <algorithm>
#include <cmath>

namespace sf::render {
namespace {

// Segments around a round primitive at each level of detail (the rings from pole to pole are
// half as many).
constexpr int kSegments[kRoundDetailLevels] = {32, 24, 16, 8};

using Index = std::uint16_t;

// One face of unit size centred at `centre`; right/up are the face's axes as seen from
// outside, so BL, BR, TR, TL is counter-clockwise on screen.
void addFace(MeshData& m, Vec3 centre, Vec3 normal, Vec3 right, Vec3 up) {
    auto base = static_cast<Index>(m.vertices.size());
    const float xs[4] = {-0.5f, 0.5f, 0.5f, -0.5f};
    const float ys[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    for (int i = 0; i < 4; ++i) {
        Vec3 p = centre + right * xs[i] + up * ys[i];
        m.vertices.push_back({p, normal, {xs[i] + 0.5f, 0.5f - ys[i]}});
    }
    const Index tri[6] = {0, 1, 2, 0, 2, 3};
    for (Index t : tri) m.indices.push_back(static_cast<Index>(base + t));
}

MeshData buildBox() {
    MeshData m;
    const Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    addFace(m, z * -0.5f, -z, x, y);
    addFace(m, z * 0.5f, z, -x, y);
    addFace(m, x * 0.5f, x, z, y);
    addFace(m, x * -0.5f, -x, -z, y);
    addFace(m, y * 0.5f, y, x, z);
    addFace(m, y * -0.5f, -y, -x, z);
    return m;
}

// A ring of a surface of revolution around y: height, radius and the normal's y part and
// radial part (normal = (radial * cos, ny, radial * sin)).
struct Ring {
    float y, radius, ny, nr;
};

// Rings are listed from the top down. Rings of radius 0 are poles: the triangles that
// would collapse there are left out.
void addLathe(MeshData& m, const std::vector<Ring>& rings, int segments) {
    auto base = static_cast<Index>(m.vertices.size());
    const int cols = segments + 1;  // the seam column is duplicated for the uv wrap
    float top = rings.front().y, bottom = rings.back().y;
    for (const Ring& r : rings) {
        for (int j = 0; j <= segments; ++j) {
            float phi = 2.f * kPi * static_cast<float>(j) / static_cast<float>(segments);
            float c = std::cos(phi), s = std::sin(phi);
            Vec3 p{r.radius * c, r.y, r.radius * s};
            Vec3 n = Vec3{r.nr * c, r.ny, r.nr * s}.normalized();
            Vec2 uv{static_cast<float>(j) / static_cast<float>(segments), (top - r.y) / (top - bottom)};
            m.vertices.push_back({p, n, uv});
        }
    }
    // Going round by increasing phi moves right on screen and going down the ring list
    // moves down, so BL, BR, TR / BL, TR, TL are counter-clockwise from outside.
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        for (int j = 0; j < segments; ++j) {
            auto tl = static_cast<Index>(base + i * cols + j);
            auto tr = static_cast<Index>(tl + 1);
            auto bl = static_cast<Index>(tl + cols);
            auto br = static_cast<Index>(bl + 1);
            if (rings[i + 1].radius > 0) m.indices.insert(m.indices.end(), {bl, br, tr});
            if (rings[i].radius > 0) m.indices.insert(m.indices.end(), {bl, tr, tl});
        }
    }
}

// Hemisphere rings of radius 0.5 centred at centreY, polar angle from theta0 to theta1.
void appendSphereRings(std::vector<Ring>& rings, float centreY, float theta0, float theta1, int steps) {
    for (int i = 0; i <= steps; ++i) {
        float t = theta0 + (theta1 - theta0) * static_cast<float>(i) / static_cast<float>(steps);
        float c = std::cos(t), s = std::sin(t);
        // Exact zero at the poles keeps the pole test in addLathe reliable.
        float radius = (i == 0 && theta0 == 0.f) || (i == steps && theta1 == kPi) ? 0.f : 0.5f * s;
        rings.push_back({centreY + 0.5f * c, radius, c, s});
    }
}

MeshData buildSphere(int segments) {
    MeshData m;
    std::vector<Ring> rings;
    appendSphereRings(rings, 0.f, 0.f, kPi, segments / 2);
    addLathe(m, rings, segments);
    return m;
}

MeshData buildCapsule(int segments) {
    MeshData m;
    std::vector<Ring> rings;
    appendSphereRings(rings, 0.5f, 0.f, kPi * 0.5f, segments / 4);
    appendSphereRings(rings, -0.5f, kPi * 0.5f, kPi, segments / 4);
    addLathe(m, rings, segments);
    return m;
}

void addCap(MeshData& m, float y, bool top, int segments) {
    auto centre = static_cast<Index>(m.vertices.size());
    Vec3 n{0, top ? 1.f : -1.f, 0};
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int j = 0; j <= segments; ++j) {
        float phi = 2.f * kPi * static_cast<float>(j) / static_cast<float>(segments);
        float c = std::cos(phi), s = std::sin(phi);
        m.vertices.push_back({{0.5f * c, y, 0.5f * s}, n, {0.5f + 0.5f * c, 0.5f - 0.5f * s}});
    }
    // Seen from above, increasing phi turns counter-clockwise; from below, clockwise.
    for (int j = 0; j < segments; ++j) {
        auto a = static_cast<Index>(centre + 1 + j), b = static_cast<Index>(a + 1);
        if (top)
            m.indices.insert(m.indices.end(), {centre, a, b});
        else
            m.indices.insert(m.indices.end(), {centre, b, a});
    }
}

MeshData buildCylinder(int segments) {
    MeshData m;
    addLathe(m, {{1.f, 0.5f, 0.f, 1.f}, {-1.f, 0.5f, 0.f, 1.f}}, segments);
    addCap(m, 1.f, true, segments);
    addCap(m, -1.f, false, segments);
    return m;
}

MeshData buildSingleFace(Vec3 normal, Vec3 right, Vec3 up) {
    MeshData m;
    addFace(m, {}, normal, right, up);
    return m;
}

}  // namespace

int primitiveDetailLevels(Primitive primitive) {
    switch (primitive) {
        case Primitive::Sphere:
        case Primitive::Cylinder:
        case Primitive::Capsule: return kRoundDetailLevels;
        default: return 1;
    }
}

bool primitiveIsFaceted(Primitive primitive) {
    return primitive == Primitive::Box || primitive == Primitive::Plane || primitive == Primitive::Quad;
}

int roundSegments(int detail) { return kSegments[std::clamp(detail, 0, kRoundDetailLevels - 1)]; }

int roundDetailFor(float radiusPixels) {
    // A circle of radius r drawn with n segments strays r (1 - cos(pi / n)) from the true
    // outline: 24 segments stay within 0.31 px up to 36 px, 16 up to 16 px, 8 up to 4 px.
    if (!(radiusPixels <= 36.f)) return 0;
    if (radiusPixels > 16.f) return 1;
    return radiusPixels > 4.f ? 2 : 3;
}

int shadowDetailFor(int detail) {
    // 32 and 24 segments take 16; 16 and 8 take 8.
    return std::clamp(detail, 0, kRoundDetailLevels - 1) < 2 ? 2 : 3;
}

MeshData buildPrimitiveMesh(Primitive primitive, int detail) {
    const int segments = roundSegments(detail);
    switch (primitive) {
        case Primitive::Box: return buildBox();
        case Primitive::Sphere: return buildSphere(segments);
        case Primitive::Cylinder: return buildCylinder(segments);
        case Primitive::Capsule: return buildCapsule(segments);
        case Primitive::Plane: return buildSingleFace({0, 1, 0}, {1, 0, 0}, {0, 0, 1});
        case Primitive::Quad: return buildSingleFace({0, 0, -1}, {1, 0, 0}, {0, 1, 0});
    }
    return {};
}

}  // namespace sf::render
