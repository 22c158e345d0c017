#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/MeshBatcher.h"
#include "platform/render/ViewCover.h"

using namespace sf;
using namespace sf::render;

namespace {

constexpr int kW = 540, kH = 960;

// The game's view: looking down at 55 degrees onto a portrait screen, 24 units away.
Mat4 cameraViewProj() {
    Camera cam;
    cam.rotation = Quat::euler({55, 0, 0});
    cam.fovY = 40;
    cam.nearPlane = 0.3f;
    cam.farPlane = 200;
    cam.position = -(cam.rotation * Vec3::forward()) * 24.f;
    return cam.projectionMatrix(float(kW) / float(kH)) * cam.viewMatrix();
}

MeshInstance instanceAt(Vec3 centre, Vec3 scale, float turnDegrees = 0) {
    const Mat4 m = Mat4::trs(centre, Quat::euler({0, turnDegrees, 0}), scale);
    MeshInstance in{};
    for (int i = 0; i < 16; ++i) in.model[i] = m.m[i];
    return in;
}

// Pixels (x right, y up from the bottom row) where points of the unit primitive's box land.
struct Hits {
    int x0 = kW, y0 = kH, x1 = -1, y1 = -1;
    bool any() const { return x1 >= 0; }
};
Hits sampleBox(const Mat4& vp, const MeshInstance& in) {
    Hits h;
    const int n = 24;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            for (int k = 0; k <= n; ++k) {
                const float local[3] = {float(i) / n - 0.5f, 2.f * float(j) / n - 1.f, float(k) / n - 0.5f};
                const float* m = in.model;
                const Vec3 p{m[0] * local[0] + m[4] * local[1] + m[8] * local[2] + m[12],
                             m[1] * local[0] + m[5] * local[1] + m[9] * local[2] + m[13],
                             m[2] * local[0] + m[6] * local[1] + m[10] * local[2] + m[14]};
                const float* v = vp.m;
                const float x = v[0] * p.x + v[4] * p.y + v[8] * p.z + v[12];
                const float y = v[1] * p.x + v[5] * p.y + v[9] * p.z + v[13];
                const float w = v[3] * p.x + v[7] * p.y + v[11] * p.z + v[15];
                if (w <= 0 || std::fabs(x) > w || std::fabs(y) > w) continue;
                const int px = std::min(kW - 1, int((x / w * 0.5f + 0.5f) * kW));
                const int py = std::min(kH - 1, int((y / w * 0.5f + 0.5f) * kH));
                h.x0 = std::min(h.x0, px);
                h.y0 = std::min(h.y0, py);
                h.x1 = std::max(h.x1, px);
                h.y1 = std::max(h.y1, py);
            }
    return h;
}

// What the view shows of a box lies inside its cover, and the cover of a box wholly in view
// is no bigger than its picture and the margin; a box out of view, behind
// the eye or off to a side, covers nothing; a floor reaching under and behind the camera
// covers the bottom of the view and stops where the floor ends far away.
TEST(ViewCover, HoldsWhatTheViewShowsOfEachBox) {
    const Mat4 vp = cameraViewProj();
    struct Case {
        const char* name;
        Vec3 centre, scale;
        float turn;
        bool seen;
        bool whole;  // wholly in view, so its cover is close around its picture
    };
    const Case cases[] = {
        {"crate in the middle", {0, 0.5f, 0}, {1, 1, 1}, 30, true, true},
        {"tall shelf across the edge", {4.6f, 1, -3}, {0.6f, 2, 3}, 0, true, false},
        {"small note far off", {-3, 0.1f, 14}, {0.3f, 0.05f, 0.2f}, 60, true, true},
        {"floor under and behind the camera", {0, -0.05f, -10}, {40, 0.05f, 30}, 0, true, false},
        {"far to the left", {-80, 0.5f, 0}, {1, 1, 1}, 0, false, true},
        {"behind the eye", {0, 40, -60}, {2, 2, 2}, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshInstance in = instanceAt(c.centre, c.scale, c.turn);
        ViewCover cover(vp);
        cover.addInstances({&in, 1});
        const TexelRect r = cover.pixels(kW, kH, 2);
        const Hits h = sampleBox(vp, in);
        ASSERT_EQ(h.any(), c.seen);
        ASSERT_EQ(!r.empty(), c.seen);
        if (!c.seen) continue;
        EXPECT_LE(r.x0, h.x0);
        EXPECT_LE(r.y0, h.y0);
        EXPECT_GT(r.x1, h.x1);
        EXPECT_GT(r.y1, h.y1);
        if (c.whole) {
            // The samples are a fine grid, a pixel or so inside the box's true outline.
            EXPECT_GE(r.x0, h.x0 - 5);
            EXPECT_GE(r.y0, h.y0 - 5);
            EXPECT_LE(r.x1, h.x1 + 6);
            EXPECT_LE(r.y1, h.y1 + 6);
        } else if (c.centre.y < 0) {
            EXPECT_EQ(r.y0, 0);
            EXPECT_LT(r.y1, kH) << "the floor's far end leaves the top of the view";
        }
    }
}

// Several pieces together cover their union; points and boxes count like instances.
TEST(ViewCover, CoversTheUnionOfWhatWasAdded) {
    const Mat4 vp = cameraViewProj();
    ViewCover none(vp);
    EXPECT_TRUE(none.pixels(kW, kH, 4).empty());

    const MeshInstance a = instanceAt({-4, 0.5f, -2}, {1, 1, 1}), b = instanceAt({5, 0.5f, 6}, {1, 1, 1});
    const std::vector<MeshInstance> both{a, b};
    ViewCover cover(vp);
    cover.addInstances(both);
    const TexelRect r = cover.pixels(kW, kH, 0);
    for (const MeshInstance* in : {&a, &b}) {
        const Hits h = sampleBox(vp, *in);
        EXPECT_LE(r.x0, h.x0);
        EXPECT_LE(r.y0, h.y0);
        EXPECT_GT(r.x1, h.x1);
        EXPECT_GT(r.y1, h.y1);
    }

    // A point is a box of no size; a box given by its half extent matches the instance
    // whose unit box it is.
    ViewCover point(vp), box(vp), same(vp);
    point.addPoint({0, 0, 0});
    const TexelRect p = point.pixels(kW, kH, 3);
    EXPECT_EQ(p.x1 - p.x0, 7);
    EXPECT_EQ(p.y1 - p.y0, 7);
    box.addBox({5, 0.5f, 6}, {0.5f, 1, 0.5f});
    same.addInstances({&b, 1});
    EXPECT_EQ(box.pixels(kW, kH, 1), same.pixels(kW, kH, 1));
}

}  // namespace
