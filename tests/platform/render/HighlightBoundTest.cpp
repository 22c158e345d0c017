#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/HighlightBound.h"
#include "tests/platform/render/GameLight.h"

using namespace sf;
using namespace sf::render;
using namespace sf::render::testlight;

namespace {

// The game's camera: pitched 55 degrees down, 24 units from the middle of the shop.
const Vec3 kEye = Vec3{0, 0, 2} - (Quat::euler({55, 0, 0}) * Vec3::forward()) * 24.f;

// A primitive's faces in its unit space: the axis its normal lies along and the normal's sign,
// the face's middle, and the two axes that span it.
struct Face {
    int axis;
    float sign;
    Vec3 middle;
    int a1, a2;
    Vec3 normalIn(const Mat4& m) const {
        Vec3 e{};
        e[axis] = sign;
        return (m.transformPoint(e) - m.transformPoint({})).normalized();
    }
};

std::vector<Face> facesOf(Primitive primitive) {
    std::vector<std::pair<int, float>> normals;
    if (primitive == Primitive::Box)
        normals = {{0, 1.f}, {0, -1.f}, {1, 1.f}, {1, -1.f}, {2, 1.f}, {2, -1.f}};
    else if (primitive == Primitive::Plane)
        normals = {{1, 1.f}};
    else
        normals = {{2, -1.f}};
    std::vector<Face> faces;
    for (auto [axis, sign] : normals) {
        Vec3 middle{};
        middle[axis] = primitive == Primitive::Box ? 0.5f * sign : 0.f;
        faces.push_back({axis, sign, middle, (axis + 1) % 3, (axis + 2) % 3});
    }
    return faces;
}

Camera camera(Vec3 eye, Quat turn) {
    Camera c;
    c.position = eye;
    c.rotation = turn;
    c.fovY = 40;
    c.nearPlane = 0.3f;
    c.farPlane = 200;
    return c;
}
// The game's view in its 540 x 960 window.
Mat4 viewProj(const Camera& c) { return c.projectionMatrix(540.f / 960.f) * c.viewMatrix(); }

HighlightBound gameBound() {
    HighlightBound b(kEye, kToLight, kLight, kBase, kSlope, kShadow);
    b.setView(viewProj(camera(kEye, Quat::euler({55, 0, 0}))));
    return b;
}

struct Placed {
    float m[16];
};
Placed place(Vec3 at, Quat turn, Vec3 size) {
    Placed p;
    const Mat4 t = Mat4::trs(at, turn, size);
    std::copy(t.m, t.m + 16, p.m);
    return p;
}

// The shader's tone curve and display gamma on one channel.
float shown(float x) {
    const float k = 0.75f, a = 0.484f, b = 0.83f;
    const float t = std::max(x - k, 0.f) / (1 - k), at = a * t;
    const float c = std::max(std::min(x, k) + (1 - k) * (t + at * t) / (1 + t * (b + at)), 0.f);
    const float s1 = std::sqrt(c), s2 = std::sqrt(s1);
    return s1 * (1.07075844f + 0.07953878f * c) + 0.05509745f * s2 - 0.20463724f * c;
}

TEST(HighlightBound, TellsWhereTheHighlightCanShow) {
    const HighlightBound game = gameBound();
    // A low sun behind the eye: its highlight on a floor lies far out of sight, below the eye.
    const Vec3 lowSun = Vec3{0.f, 0.3f, -1.f}.normalized();
    HighlightBound evening(kEye, lowSun, kLight, kBase, kSlope, kShadow);
    evening.setView(viewProj(camera(kEye, Quat::euler({55, 0, 0}))));
    // Without the view the floor's far reaches, out of sight, would count.
    const HighlightBound viewless(kEye, lowSun, kLight, kBase, kSlope, kShadow);
    // The eye straight above with the light: the top of a floor faces the half vector.
    const HighlightBound overhead({0, 30, 0}, {0, 1, 0}, kLight, kBase, kSlope, kShadow);
    const Quat none = Quat::identity();
    const Vec3 cream{0.8f, 0.75f, 0.6f}, brown{0.2f, 0.12f, 0.08f};
    const struct {
        const char* what;
        const HighlightBound& bound;
        Primitive primitive;
        Placed placed;
        Vec3 albedo;
        bool shows;
    } cases[] = {
        {"the shop's floor in the evening", evening, Primitive::Plane, place({0, 0, 2}, none, {60, 1, 60}), cream, false},
        {"the floor, the view not given", viewless, Primitive::Plane, place({0, 0, 2}, none, {60, 1, 60}), cream, true},
        {"a floor slab in the evening", evening, Primitive::Box, place({0, -0.1f, 2}, none, {60, 0.2f, 60}), cream, false},
        {"the shop's floor at noon", game, Primitive::Plane, place({0, 0, 2}, none, {30, 1, 30}), cream, true},
        {"a counter", game, Primitive::Box, place({3, 0.5f, 4}, none, {2, 1, 1}), brown, false},
        {"a counter turned about the vertical", game, Primitive::Box, place({-4, 0.5f, 6}, Quat::euler({0, 37, 0}), {2, 1, 1}),
         brown, false},
        {"a sphere", game, Primitive::Sphere, place({0, 1, 0}, none, {1, 1, 1}), cream, true},
        {"a floor facing the half vector", overhead, Primitive::Plane, place({0, 0, 0}, none, {10, 1, 10}), cream, true},
        {"a box tipped towards the light and the eye", game, Primitive::Box, place({0, 1, 0}, Quat::euler({-20, 0, 0}), {1, 1, 1}),
         cream, true},
        {"seen from inside, every face culled", game, Primitive::Box, place(kEye, none, {2, 2, 2}), cream, false},
        {"a flattened axis", game, Primitive::Box, place({0, 0, 0}, none, {1, 0, 1}), cream, true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.bound.mayShow(c.primitive, c.placed.m, c.albedo), c.shows) << c.what;
    // Without a light there is no highlight.
    const HighlightBound unlit(kEye, kToLight, {}, kBase, kSlope, kShadow);
    EXPECT_FALSE(unlit.mayShow(Primitive::Box, place({0, 1, 0}, Quat::euler({-20, 0, 0}), {1, 1, 1}).m, cream));
}

// The same faint highlight shows on a dark colour where it is lost on a light one, so as a
// box tips towards the half vector a black one takes it first.
TEST(HighlightBound, DarkColoursShowItFirst) {
    const HighlightBound game = gameBound();
    int differ = 0;
    for (int tip = 0; tip <= 40; ++tip) {
        const Placed p = place({0, 1, 0}, Quat::euler({-static_cast<float>(tip), 0, 0}), {1, 1, 1});
        const bool light = game.mayShow(Primitive::Box, p.m, {0.9f, 0.9f, 0.9f});
        const bool black = game.mayShow(Primitive::Box, p.m, {});
        EXPECT_TRUE(black || !light) << tip << " degrees: shown on white but not on black";
        if (black && !light) ++differ;
    }
    EXPECT_GT(differ, 0);
}

// The bound must hold: wherever it says the highlight cannot show, no point of a face the eye
// can see gets more than a tenth of a step from it, on any channel, at the face's darkest.
// Random boxes, planes and quads about random eyes and lights, each face sampled on a grid.
TEST(HighlightBound, NeverHidesAVisibleHighlight) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1), pos(0.05f, 1);
    int hidden = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const Vec3 eye{u(rng) * 10, 4 + pos(rng) * 20, u(rng) * 10};
        const Vec3 toLight = Vec3{u(rng), pos(rng), u(rng)}.normalized();
        const Vec3 light = Vec3{0.5f + pos(rng), 0.5f + pos(rng), 0.5f + pos(rng)} * 0.8f;
        const Vec3 base{0.2f * pos(rng), 0.2f * pos(rng), 0.2f * pos(rng)}, slope = base * (0.5f * u(rng));
        const float shadow = pos(rng);
        HighlightBound bound(eye, toLight, light, base, slope, shadow);
        // Half the cases look at the middle from the eye and count only what is in view.
        const bool viewed = trial % 2 == 0;
        const Mat4 vp = viewProj(camera(eye, Quat::lookRotation((Vec3{u(rng), 0, u(rng)} - eye).normalized())));
        if (viewed) bound.setView(vp);
        const Primitive primitive = trial % 3 == 0 ? Primitive::Box : trial % 3 == 1 ? Primitive::Plane : Primitive::Quad;
        const Quat turn = Quat::euler({u(rng) * 60, u(rng) * 180, u(rng) * 60});
        const Vec3 size{0.2f + 6 * pos(rng), 0.2f + 6 * pos(rng), 0.2f + 6 * pos(rng)};
        const Vec3 at{u(rng) * 8, u(rng) * 2, u(rng) * 8};
        const Placed p = place(at, turn, size);
        const Vec3 albedo = trial % 5 == 0 ? Vec3{} : Vec3{pos(rng), pos(rng), pos(rng)};
        if (bound.mayShow(primitive, p.m, albedo)) continue;
        ++hidden;
        const Mat4 m = Mat4::trs(at, turn, size);
        for (const Face& f : facesOf(primitive)) {
            const Vec3 n = f.normalIn(m);
            const Vec3 local = f.middle;
            const int a1 = f.a1, a2 = f.a2;
            for (int i = 0; i <= 12; ++i)
                for (int j = 0; j <= 12; ++j) {
                    Vec3 q = local;
                    q[a1] = -0.5f + static_cast<float>(i) / 12.f;
                    q[a2] = -0.5f + static_cast<float>(j) / 12.f;
                    const Vec3 world = m.transformPoint(q);
                    if (dot(n, eye - world) <= 0) continue;  // seen from behind: culled
                    if (viewed) {
                        float clip[4];
                        for (int r = 0; r < 4; ++r)
                            clip[r] = vp.at(r, 0) * world.x + vp.at(r, 1) * world.y + vp.at(r, 2) * world.z + vp.at(r, 3);
                        if (std::fabs(clip[0]) > clip[3] || std::fabs(clip[1]) > clip[3] || std::fabs(clip[2]) > clip[3])
                            continue;  // out of view
                    }
                    const Vec3 h = (toLight + (eye - world).normalized()).normalized();
                    const float spec = 0.12f * std::pow(std::max(dot(n, h), 0.f), 48.f);
                    const float sun = std::max(dot(n, toLight), 0.f) * (1 - shadow);
                    for (int c = 0; c < 3; ++c) {
                        const float lit = albedo[c] * (base[c] + slope[c] * n.y + light[c] * sun);
                        ASSERT_LE(shown(lit + spec * light[c]) - shown(lit), 0.1f / 255.f + 1e-6f)
                            << "trial " << trial << " face " << f.axis << "/" << f.sign << " channel " << c;
                    }
                }
        }
    }
    // Enough cases were hidden for the check to mean something.
    EXPECT_GT(hidden, 500);
}

// A large face that shows the highlight on only a part of itself gets planes over that part,
// in front of it: outside them nothing of the face the eye sees may show it (the check above),
// the planes lie on their faces' rectangles facing the same way, lifted by a few depth steps,
// and they are only given where they leave out most of what would be shaded with it.
TEST(HighlightBound, PatchesCoverEveryPartOfALargeFaceThatCanShowIt) {
    // 24-bit depth with the camera's near plane of 0.3.
    const float depthStep = 1.f / (0.3f * 16777215.f);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1, 1), pos(0.05f, 1);
    int patched = 0;
    for (int trial = 0; trial < 400; ++trial) {
        // The game's eye and view with lights from anywhere above; floors, slabs and low
        // boxes of many sizes about the middle of the shop, a few of them turned.
        const Vec3 toLight = trial == 0 ? kToLight : Vec3{u(rng), pos(rng), u(rng)}.normalized();
        HighlightBound bound(kEye, toLight, kLight, kBase, kSlope, kShadow);
        bound.setView(viewProj(camera(kEye, Quat::euler({55, 0, 0}))));
        const Primitive primitive = trial % 2 ? Primitive::Box : Primitive::Plane;
        const Vec3 size{2 + 30 * pos(rng), primitive == Primitive::Box ? 0.1f + 3 * pos(rng) : 1.f, 2 + 30 * pos(rng)};
        const Quat turn = trial % 4 < 2 ? Quat::identity() : Quat::euler({u(rng) * 10, u(rng) * 90, 0});
        const Vec3 at{u(rng) * 4, -size.y * 0.5f * (primitive == Primitive::Box), 2 + u(rng) * 4};
        const Vec3 albedo = trial % 5 == 0 ? Vec3{0.05f, 0.05f, 0.05f} : Vec3{pos(rng), pos(rng), pos(rng)};
        const Placed p = place(at, turn, size);
        std::vector<std::array<float, 16>> patches{{}};
        if (!bound.highlightPatches(primitive, p.m, albedo, depthStep, patches)) {
            EXPECT_TRUE(patches.empty());
            continue;
        }
        ++patched;
        ASSERT_TRUE(bound.mayShow(primitive, p.m, albedo)) << "trial " << trial;
        const Mat4 m = Mat4::trs(at, turn, size);
        struct Patch {
            Vec3 across, normal, along, centre;
        };
        std::vector<Patch> planes;
        for (const auto& q : patches) {
            auto col = [&q](int c) { return Vec3{q[c * 4], q[c * 4 + 1], q[c * 4 + 2]}; };
            planes.push_back({col(0), col(1), col(2), col(3)});
            const Patch& pl = planes.back();
            EXPECT_NEAR(pl.normal.length(), 1.f, 1e-4f);
            EXPECT_GT(dot(cross(pl.along, pl.across), pl.normal), 0.f) << "trial " << trial << ": the plane faces away";
            EXPECT_GT(dot(pl.normal, kEye - pl.centre), 0.f) << "trial " << trial;
        }
        float showingArea = 0, patchArea = 0;
        const Mat4 vp = viewProj(camera(kEye, Quat::euler({55, 0, 0})));
        for (const Face& f : facesOf(primitive)) {
            const Vec3 n = f.normalIn(m);
            const Vec3 local = f.middle;
            const Vec3 faceCentre = m.transformPoint(local);
            const int a1 = f.a1, a2 = f.a2;
            bool faceShows = false;
            for (const Patch& pl : planes) {
                if (dot(pl.normal, n) < 0.9999f) continue;
                // On the face's plane, lifted off it towards the eye by a few depth steps
                // (under a centimetre here), and within the face.
                const float lift = dot(pl.centre - faceCentre, n);
                EXPECT_GT(lift, 0.f);
                EXPECT_LT(lift, 0.01f);
                for (const float a : {-0.5f, 0.5f})
                    for (const float b : {-0.5f, 0.5f}) {
                        const Vec3 corner = m.inverse().transformPoint(pl.centre - n * lift + pl.across * a + pl.along * b);
                        EXPECT_LE(std::fabs(corner[a1]), 0.5f + 1e-3f);
                        EXPECT_LE(std::fabs(corner[a2]), 0.5f + 1e-3f);
                    }
                faceShows = true;
                patchArea += cross(pl.across, pl.along).length();
            }
            if (faceShows) {
                Vec3 ea{}, eb{};
                ea[a1] = 1;
                eb[a2] = 1;
                showingArea += cross(m.transformPoint(ea) - m.transformPoint({}), m.transformPoint(eb) - m.transformPoint({})).length();
            }
            for (int i = 0; i <= 40; ++i)
                for (int j = 0; j <= 40; ++j) {
                    Vec3 q = local;
                    q[a1] = -0.5f + static_cast<float>(i) / 40.f;
                    q[a2] = -0.5f + static_cast<float>(j) / 40.f;
                    const Vec3 world = m.transformPoint(q);
                    if (dot(n, kEye - world) <= 0) continue;
                    float clip[4];
                    for (int r = 0; r < 4; ++r)
                        clip[r] = vp.at(r, 0) * world.x + vp.at(r, 1) * world.y + vp.at(r, 2) * world.z + vp.at(r, 3);
                    if (std::fabs(clip[0]) > clip[3] || std::fabs(clip[1]) > clip[3] || std::fabs(clip[2]) > clip[3]) continue;
                    bool covered = false;
                    for (const Patch& pl : planes) {
                        if (dot(pl.normal, n) < 0.9999f) continue;
                        const Vec3 d = world - pl.centre;
                        const float a = dot(d, pl.across) / pl.across.lengthSquared();
                        const float b = dot(d, pl.along) / pl.along.lengthSquared();
                        covered = covered || (std::fabs(a) <= 0.5f + 1e-4f && std::fabs(b) <= 0.5f + 1e-4f);
                    }
                    if (covered) continue;
                    const Vec3 h = (toLight + (kEye - world).normalized()).normalized();
                    const float spec = 0.12f * std::pow(std::max(dot(n, h), 0.f), 48.f);
                    const float sun = std::max(dot(n, toLight), 0.f) * (1 - kShadow);
                    for (int c = 0; c < 3; ++c) {
                        const float lit = albedo[c] * (kBase[c] + kSlope[c] * n.y + kLight[c] * sun);
                        ASSERT_LE(shown(lit + spec * kLight[c]) - shown(lit), 0.1f / 255.f + 1e-6f)
                            << "trial " << trial << " face " << f.axis << "/" << f.sign << " channel " << c << " outside the planes";
                    }
                }
        }
        EXPECT_LE(patchArea, 0.5f * showingArea * 1.001f) << "trial " << trial;
    }
    EXPECT_GT(patched, 40);

    // The shop's floor slab at noon: the highlight shows near the bottom of the view only.
    const HighlightBound game = gameBound();
    std::vector<std::array<float, 16>> out;
    EXPECT_TRUE(game.highlightPatches(Primitive::Box, place({0, -0.1f, 1}, Quat::identity(), {18.4f, 0.2f, 18.4f}).m,
                                      {0.9f, 0.84f, 0.75f}, depthStep, out));
    EXPECT_EQ(out.size(), 1u);
    // Not for what the planes cannot stand in for, nor where they would cover most of it.
    EXPECT_FALSE(game.highlightPatches(Primitive::Sphere, place({0, 1, 0}, Quat::identity(), {9, 9, 9}).m, {0.5f, 0.5f, 0.5f},
                                       depthStep, out));
    EXPECT_FALSE(game.highlightPatches(Primitive::Quad, place({0, 1, 0}, Quat::identity(), {9, 9, 1}).m, {0.5f, 0.5f, 0.5f},
                                       depthStep, out));
    // A box tipped towards the light and the eye shows it on the whole of its top.
    EXPECT_FALSE(game.highlightPatches(Primitive::Box, place({0, 1, 0}, Quat::euler({-20, 0, 0}), {1, 1, 1}).m,
                                       {0.8f, 0.75f, 0.6f}, depthStep, out));
    EXPECT_TRUE(out.empty());
}

}  // namespace
