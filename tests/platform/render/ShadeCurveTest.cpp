#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/render/ShadeCurve.h"
#include "tests/platform/render/GameLight.h"

using namespace sf;
using namespace sf::render;
using namespace sf::render::testlight;

namespace {

TEST(ShadeCurve, HoldsUnderTheGamesLightButNotWhereAShadowTakesNearlyAllOrTheShoulderIsReached) {
    const struct {
        const char* what;
        Vec3 light, base, slope;
        float shadow;
        bool holds;
    } cases[] = {
        {"the game's light", kLight, kBase, kSlope, 0.85f, true},
        {"no shadows", kLight, kBase, kSlope, 0.f, true},
        {"a shadow taking all the sun with little ambient", kLight, {0.05f, 0.05f, 0.05f}, {}, 1.f, false},
        {"twice the sun", kLight * 2.f, kBase, kSlope, 0.85f, false},
        {"bright sky on one channel", kLight, {0.365f, 0.365f, 0.9f}, kSlope, 0.85f, false},
        {"no light at all", {}, {}, {}, 0.85f, true},
    };
    for (const auto& c : cases) EXPECT_EQ(shadeCurveHolds(kToLight, c.light, c.base, c.slope, c.shadow), c.holds) << c.what;
}

// Wherever it holds, the parabola the variant draws through t = 0, 1/2 and 1 (in the shader's
// own form) stays within 2.5 steps of the exact colour at every sunlight t, on faces of any
// colour and facing, and gives the exact colour in full sun and full shadow. Random lights.
TEST(ShadeCurve, TheParabolaStaysNearTheExactShadeWhereverItHolds) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1, 1), pos(0, 1);
    int held = 0;
    float worst = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        const Vec3 toLight = trial == 0 ? kToLight : Vec3{u(rng), 0.2f + pos(rng), u(rng)}.normalized();
        const Vec3 light = trial == 0 ? kLight : Vec3{pos(rng), pos(rng), pos(rng)} * (1.2f * pos(rng));
        const Vec3 sky = trial == 0 ? kSky : Vec3{pos(rng), pos(rng), pos(rng)} * 0.7f;
        const Vec3 ground = trial == 0 ? kGround : Vec3{pos(rng), pos(rng), pos(rng)} * 0.5f;
        const float k = trial == 0 ? 0.85f : pos(rng);
        const Vec3 base = (sky + ground) * 0.5f, slope = (sky - ground) * 0.5f;
        if (!shadeCurveHolds(toLight, light, base, slope, k)) continue;
        ++held;
        for (int face = 0; face < 40; ++face) {
            Vec3 n = face == 0 ? toLight : Vec3{u(rng), u(rng), u(rng)};
            if (n.lengthSquared() < 1e-4f) n = {0, 1, 0};
            n = n.normalized();
            const Vec3 albedo = face == 1 ? Vec3{1, 1, 1} : Vec3{pos(rng), pos(rng), pos(rng)};
            const float d = std::max(dot(n, toLight), 0.f);
            for (int c = 0; c < 3; ++c) {
                const float ambient = albedo[c] * (base[c] + slope[c] * n.y), sun = albedo[c] * light[c] * d;
                auto exact = [&](float t) { return shownChannel(ambient + sun * (1 - k * (1 - t))); };
                const float c0 = exact(0), cHalf = exact(0.5f), c1 = exact(1);
                const float rise = c1 - c0, bend = 2 * (c0 + c1) - 4 * cHalf;
                for (int i = 0; i <= 32; ++i) {
                    const float t = static_cast<float>(i) / 32.f;
                    const float off = std::fabs(c0 + t * (rise + (t - 1) * bend) - exact(t));
                    worst = std::max(worst, off);
                    ASSERT_LE(off, (i == 0 || i == 32 ? 1e-5f : 2.5f / 255.f))
                        << "trial " << trial << " face " << face << " channel " << c << " t " << t;
                }
            }
        }
    }
    EXPECT_GT(held, 1000);
    // The bound is close to what is reached, so the limits are not looser than they need be.
    EXPECT_GT(worst, 1.f / 255.f);
}

}  // namespace
