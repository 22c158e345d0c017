#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/MeshBatcher.h"
#include "platform/render/ShadowRegion.h"

using namespace sf;
using namespace sf::render;

namespace {

constexpr int kMap = 2048;

// A sun from above and behind, its orthographic map 32 units across around the origin.
Mat4 lightViewProj() {
    const Vec3 dir = Vec3{0.4f, -1.f, 0.75f}.normalized();
    return Mat4::orthographic(-16, 16, -16, 16, 0, 64) * Mat4::lookAt(-dir * 32.f, {}, {0, 1, 0});
}

// The game's view: looking down at 55 degrees onto a portrait screen, 24 units away.
Mat4 cameraViewProj(Vec3 target) {
    Camera cam;
    cam.rotation = Quat::euler({55, 0, 0});
    cam.fovY = 40;
    cam.nearPlane = 0.3f;
    cam.farPlane = 200;
    cam.position = target - (cam.rotation * Vec3::forward()) * 24.f;
    return cam.projectionMatrix(540.f / 960.f) * cam.viewMatrix();
}

bool inFrustum(const Mat4& vp, Vec3 p) {
    const float* m = vp.m;
    const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14], w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    return std::fabs(x) <= w && std::fabs(y) <= w && std::fabs(z) <= w;
}

// Every point of the scene that the camera sees reads its shadow inside the region, and the
// region is a fraction of the map: the shop is bigger than the view.
TEST(ShadowRegion, HoldsEveryVisibleSurfaceAndLittleElse) {
    const Mat4 light = lightViewProj();
    const Mat4 view = cameraViewProj({1, 0, 2});
    WorldBounds shop;
    shop.add({-14, -0.1f, -14});
    shop.add({14, 3, 14});
    const TexelRect r = shadowReadRegion(view, shop, light, kMap, 0);
    ASSERT_FALSE(r.empty());
    const double share = double(r.x1 - r.x0) * (r.y1 - r.y0) / (double(kMap) * kMap);
    EXPECT_LT(share, 0.5);

    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24);
    };
    int seen = 0;
    for (int i = 0; i < 200000; ++i) {
        const Vec3 p{-14 + 28 * next(), -0.1f + 3.1f * next(), -14 + 28 * next()};
        if (!inFrustum(view, p)) continue;
        ++seen;
        const Vec3 q = light.transformPoint(p);
        const float u = (q.x * 0.5f + 0.5f) * kMap, v = (q.y * 0.5f + 0.5f) * kMap;
        ASSERT_GE(u, float(r.x0)) << p.x << " " << p.y << " " << p.z;
        ASSERT_LE(u, float(r.x1)) << p.x << " " << p.y << " " << p.z;
        ASSERT_GE(v, float(r.y0)) << p.x << " " << p.y << " " << p.z;
        ASSERT_LE(v, float(r.y1)) << p.x << " " << p.y << " " << p.z;
    }
    EXPECT_GT(seen, 10000);

    // The margin grows the rectangle on every side, within the map.
    const TexelRect grown = shadowReadRegion(view, shop, light, kMap, 5);
    EXPECT_EQ(grown.x0, std::max(0, r.x0 - 5));
    EXPECT_EQ(grown.y1, std::min(kMap, r.y1 + 5));
}

TEST(ShadowRegion, EmptyWhenNothingIsInViewOrOnTheMap) {
    const Mat4 light = lightViewProj();
    const Mat4 view = cameraViewProj({0, 0, 2});
    WorldBounds behind;  // far behind the camera, which looks towards +z
    behind.add({-2, 0, -80});
    behind.add({2, 1, -76});
    EXPECT_TRUE(shadowReadRegion(view, behind, light, kMap, 5).empty());
    EXPECT_TRUE(shadowReadRegion(view, WorldBounds{}, light, kMap, 5).empty());
    WorldBounds offMap;  // in view but outside the light's square
    offMap.add({-2, 0, 60});
    offMap.add({2, 1, 64});
    EXPECT_TRUE(shadowReadRegion(cameraViewProj({0, 0, 62}), offMap, light, kMap, 5).empty());
    // The whole view inside a small box: the region is that box's shadow, not the map.
    WorldBounds crate;
    crate.add({-0.5f, 0, 1.5f});
    crate.add({0.5f, 1, 2.5f});
    const TexelRect r = shadowReadRegion(view, crate, light, kMap, 0);
    ASSERT_FALSE(r.empty());
    EXPECT_LT(r.x1 - r.x0, 2 * 64 + 8);  // 64 texels a unit; the box is at most 2 units across
}

// The scene box holds every instance whatever its turn or scale: each unit primitive fits
// in [-0.5, 0.5] x [-1, 1] x [-0.5, 0.5].
TEST(ShadowRegion, BoundsHoldTurnedAndScaledInstances) {
    MeshInstance a{}, b{};
    const Mat4 ma = Mat4::trs({3, 1, -2}, Quat::euler({0, 45, 0}), {2, 1, 2});
    const Mat4 mb = Mat4::trs({-5, 0, 4}, Quat::euler({90, 0, 0}), {1, 3, 1});
    for (int i = 0; i < 16; ++i) {
        a.model[i] = ma.m[i];
        b.model[i] = mb.m[i];
    }
    const MeshInstance both[] = {a, b};
    const WorldBounds w = WorldBounds::of(both);
    for (const Mat4* m : {&ma, &mb})
        for (int i = 0; i < 8; ++i) {
            const Vec3 p = m->transformPoint({i & 1 ? 0.5f : -0.5f, i & 2 ? 1.f : -1.f, i & 4 ? 0.5f : -0.5f});
            EXPECT_GE(p.x, w.min.x - 1e-4f);
            EXPECT_GE(p.y, w.min.y - 1e-4f);
            EXPECT_GE(p.z, w.min.z - 1e-4f);
            EXPECT_LE(p.x, w.max.x + 1e-4f);
            EXPECT_LE(p.y, w.max.y + 1e-4f);
            EXPECT_LE(p.z, w.max.z + 1e-4f);
        }
    EXPECT_NEAR(w.min.x, -5.5f, 1e-4f);  // the upright one: half a unit either side
    EXPECT_NEAR(w.max.y, 1 + 1, 1e-4f);  // the turned one keeps its height of 2
}

}  // namespace
