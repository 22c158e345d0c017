#include "platform/render/ShadowRegion.h"

#include <algorithm>
#include <cmath>

#include "platform/render/MeshBatcher.h"

namespace sf::render {

namespace {

struct Vec4 {
    float x, y, z, w;
};

Vec4 mul(const Mat4& m, Vec3 p) {
    const float* a = m.m;
    return {a[0] * p.x + a[4] * p.y + a[8] * p.z + a[12], a[1] * p.x + a[5] * p.y + a[9] * p.z + a[13],
            a[2] * p.x + a[6] * p.y + a[10] * p.z + a[14], a[3] * p.x + a[7] * p.y + a[11] * p.z + a[15]};
}

Vec3 lerp3(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

// Cuts the segment a-b to the box (slab method); false when it misses.
bool clipToBox(Vec3& a, Vec3& b, const WorldBounds& box) {
    float t0 = 0, t1 = 1;
    const float pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
    const float lo[3] = {box.min.x, box.min.y, box.min.z}, hi[3] = {box.max.x, box.max.y, box.max.z};
    for (int i = 0; i < 3; ++i) {
        const float d = pb[i] - pa[i];
        if (std::fabs(d) < 1e-12f) {
            if (pa[i] < lo[i] || pa[i] > hi[i]) return false;
            continue;
        }
        float u0 = (lo[i] - pa[i]) / d, u1 = (hi[i] - pa[i]) / d;
        if (u0 > u1) std::swap(u0, u1);
        t0 = std::max(t0, u0);
        t1 = std::min(t1, u1);
        if (t0 > t1) return false;
    }
    const Vec3 a0 = a;
    a = lerp3(a0, b, t0);
    b = lerp3(a0, b, t1);
    return true;
}

// Cuts the segment a-b to the camera's frustum: -w <= x, y, z <= w in clip space, which is
// linear along the segment; false when it misses.
bool clipToFrustum(Vec3& a, Vec3& b, const Mat4& viewProj) {
    const Vec4 ca = mul(viewProj, a), cb = mul(viewProj, b);
    float t0 = 0, t1 = 1;
    // Plane distances d = w +- coordinate, inside where d >= 0.
    const float da[6] = {ca.w + ca.x, ca.w - ca.x, ca.w + ca.y, ca.w - ca.y, ca.w + ca.z, ca.w - ca.z};
    const float db[6] = {cb.w + cb.x, cb.w - cb.x, cb.w + cb.y, cb.w - cb.y, cb.w + cb.z, cb.w - cb.z};
    for (int i = 0; i < 6; ++i) {
        if (da[i] < 0 && db[i] < 0) return false;
        if (da[i] < 0) t0 = std::max(t0, da[i] / (da[i] - db[i]));
        else if (db[i] < 0) t1 = std::min(t1, da[i] / (da[i] - db[i]));
        if (t0 > t1) return false;
    }
    const Vec3 a0 = a;
    a = lerp3(a0, b, t0);
    b = lerp3(a0, b, t1);
    return true;
}

constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                               {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

}  // namespace

void WorldBounds::add(Vec3 p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

WorldBounds WorldBounds::of(std::span<const MeshInstance> instances) {
    WorldBounds b;
    for (const MeshInstance& in : instances) {
        const float* m = in.model;
        // Half extent along each world axis of the transformed [-0.5, 0.5] x [-1, 1] x [-0.5, 0.5].
        Vec3 e;
        float* ep[3] = {&e.x, &e.y, &e.z};
        for (int r = 0; r < 3; ++r) *ep[r] = 0.5f * std::fabs(m[r]) + std::fabs(m[4 + r]) + 0.5f * std::fabs(m[8 + r]);
        const Vec3 c{m[12], m[13], m[14]};
        b.add(c - e);
        b.add(c + e);
    }
    return b;
}

TexelRect shadowReadRegion(const Mat4& viewProj, const WorldBounds& scene, const Mat4& lightViewProj, int mapSize,
                           float marginTexels) {
    if (scene.empty() || mapSize <= 0) return {};
    // The vertices of frustum ∩ box are the corners of either inside the other and the
    // crossings of one's edges with the other's faces: all of them are ends of the twelve
    // edges of each, cut to the other.
    Vec3 frustum[8];
    const Mat4 toWorld = viewProj.inverse();
    for (int i = 0; i < 8; ++i) {
        const Vec4 c = mul(toWorld, {i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f});
        frustum[i] = std::fabs(c.w) > 1e-12f ? Vec3{c.x / c.w, c.y / c.w, c.z / c.w} : Vec3{c.x, c.y, c.z};
    }
    Vec3 box[8];
    for (int i = 0; i < 8; ++i)
        box[i] = {i & 1 ? scene.max.x : scene.min.x, i & 2 ? scene.max.y : scene.min.y, i & 4 ? scene.max.z : scene.min.z};

    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    bool any = false;
    auto take = [&](Vec3 p) {
        const Vec4 q = mul(lightViewProj, p);  // orthographic: w = 1
        const float u = (q.x * 0.5f + 0.5f) * static_cast<float>(mapSize);
        const float v = (q.y * 0.5f + 0.5f) * static_cast<float>(mapSize);
        lo[0] = std::min(lo[0], u);
        hi[0] = std::max(hi[0], u);
        lo[1] = std::min(lo[1], v);
        hi[1] = std::max(hi[1], v);
        any = true;
    };
    for (const auto& e : kEdges) {
        Vec3 a = frustum[e[0]], b = frustum[e[1]];
        if (clipToBox(a, b, scene)) {
            take(a);
            take(b);
        }
        a = box[e[0]];
        b = box[e[1]];
        if (clipToFrustum(a, b, viewProj)) {
            take(a);
            take(b);
        }
    }
    if (!any) return {};
    auto edge = [&](float t) {
        return static_cast<int>(std::clamp(t, -1.f, static_cast<float>(mapSize) + 1.f));
    };
    TexelRect r{edge(std::floor(lo[0] - marginTexels)), edge(std::floor(lo[1] - marginTexels)),
                edge(std::ceil(hi[0] + marginTexels)), edge(std::ceil(hi[1] + marginTexels))};
    r.x0 = std::max(r.x0, 0);
    r.y0 = std::max(r.y0, 0);
    r.x1 = std::min(r.x1, mapSize);
    r.y1 = std::min(r.y1, mapSize);
    if (r.empty()) return {};
    return r;
}

}  // namespace sf::render
