// Rotations, vector slerp and smoothing in the left-handed, y-up, z-forward frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/math/Math.h"
#include "tests/support/MathExpect.h"

namespace sf {
namespace {

constexpr float kTol = 1e-4f;

using sf::test::expectNear;

float angleDiff(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

TEST(Rotation, EulerAnglesAreAppliedZThenXThenY) {
    expectNear(Quat::euler({0, 90, 0}) * Vec3::forward(), Vec3::right());
    expectNear(Quat::euler({90, 0, 0}) * Vec3::forward(), -Vec3::up());  // pitch down
    expectNear(Quat::euler({0, 0, 90}) * Vec3::right(), Vec3::up());     // roll
    const Vec3 e{30, 40, 50};
    const Vec3 v{0.3f, -1.2f, 2.0f};
    expectNear(Quat::euler(e) * v,
               Quat::euler({0, e.y, 0}) * (Quat::euler({e.x, 0, 0}) * (Quat::euler({0, 0, e.z}) * v)));
}

// Poses that animation and saves compare bit for bit rely on euler giving exactly the
// composition of the three axis turns, zero angles (of either sign) included.
TEST(Rotation, EulerIsExactlyTheComposedAxisTurns) {
    const Vec3 table[] = {{0, 0, 0}, {32, 0, 0}, {-26.5f, 0, 0}, {0, -0.0f, 0}, {-0.0f, 0, -0.0f}, {0, 90, 0},
                          {0, 0, -45}, {30, 40, 50}, {-179.9f, 359, 720}, {1e-6f, -1e-6f, 0}, {12.25f, -0.0f, 3}};
    for (const Vec3& e : table) {
        const Quat composed =
            (Quat::angleAxis(e.y, Vec3::up()) * Quat::angleAxis(e.x, Vec3::right()) * Quat::angleAxis(e.z, Vec3::forward()))
                .normalized();
        const Quat q = Quat::euler(e);
        EXPECT_EQ(std::memcmp(&q, &composed, sizeof q), 0) << e.x << " " << e.y << " " << e.z;
    }
    // Turns about one axis take a shorter path: it must land on the same bits for every sign
    // of the sine and the cosine, for angles whose half turn is tiny, underflows or is not a
    // number, and whatever signs the zero angles carry.
    std::vector<float> angles;
    for (int i = -4000; i <= 4000; ++i) angles.push_back(float(i) * 0.173f);
    for (float a : {1e-30f, -1e-30f, 1e-40f, -1e-40f, 90.f, -90.f, 180.f, 270.f, 360.f, -540.f, 1e30f, -3e38f,
                    std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 0.f, -0.f})
        angles.push_back(a);
    int differing = 0;
    for (float a : angles)
        for (int axis = 0; axis < 3; ++axis)
            for (float zero : {0.f, -0.f}) {
                Vec3 e{zero, 0, 0};
                e[axis] = a;
                e[(axis + 1) % 3] = zero;
                const Quat composed = (Quat::angleAxis(e.y, Vec3::up()) * Quat::angleAxis(e.x, Vec3::right()) *
                                       Quat::angleAxis(e.z, Vec3::forward()))
                                          .normalized();
                const Quat q = Quat::euler(e);
                if (std::memcmp(&q, &composed, sizeof q) != 0 && ++differing <= 5)
                    ADD_FAILURE() << "euler(" << e.x << ", " << e.y << ", " << e.z << ") differs";
            }
    EXPECT_EQ(differing, 0);
}

TEST(Rotation, EulerAnglesRoundTrip) {
    const Vec3 table[] = {
        {0, 0, 0},     {0, 90, 0},    {0, 270, 0},    {45, 0, 0},     {0, 0, 45},    {10, 20, 30},
        {350, 10, 5},  {80, 200, 300}, {300, 359, 1}, {89, 45, 0},    {271, 123, 77}, {0, 180, 0},
        {0, 0, 180},   {15, 180, 180},
    };
    for (Vec3 e : table) {
        SCOPED_TRACE(testing::Message() << e.x << ", " << e.y << ", " << e.z);
        const Vec3 back = Quat::euler(e).eulerAngles();
        EXPECT_LT(angleDiff(back.x, e.x), 0.01f);
        EXPECT_LT(angleDiff(back.y, e.y), 0.01f);
        EXPECT_LT(angleDiff(back.z, e.z), 0.01f);
        for (float a : {back.x, back.y, back.z}) {
            EXPECT_GE(a, 0.0f);
            EXPECT_LT(a, 360.0f);
        }
    }
    // Straight up or down the roll folds into the yaw; the rotation itself survives.
    for (Vec3 e : {Vec3{90, 30, 20}, Vec3{270, 0, 45}, Vec3{90, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << e.x << ", " << e.y << ", " << e.z);
        const Quat q = Quat::euler(e);
        EXPECT_NEAR(std::fabs(dot(Quat::euler(q.eulerAngles()), q)), 1.0f, 1e-3f);
    }
}

TEST(Rotation, LookRotationPointsForwardAndKeepsUpUpright) {
    const Vec3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {-2, 0.5f, 3}, {0, -1, 0.001f}, {0.3f, 0.9f, -0.2f}};
    for (Vec3 d : dirs) {
        SCOPED_TRACE(testing::Message() << d.x << ", " << d.y << ", " << d.z);
        const Quat q = Quat::lookRotation(d);
        expectNear(q * Vec3::forward(), d.normalized());
        const Vec3 up = q * Vec3::up();
        EXPECT_GT(up.y, 0.0f);                                        // upright
        EXPECT_NEAR(dot(q * Vec3::right(), Vec3::up()), 0.0f, kTol);  // no roll
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, kTol);
    }
    expectNear(Quat::lookRotation({1, 0, 0}) * Vec3::forward(), Quat::euler({0, 90, 0}) * Vec3::forward());
    // Looking straight along up is still a proper rotation onto the direction.
    const Quat straightUp = Quat::lookRotation({0, 5, 0});
    expectNear(straightUp * Vec3::forward(), {0, 1, 0});
    EXPECT_NEAR(dot(straightUp * Vec3::right(), straightUp * Vec3::up()), 0.0f, kTol);
    // A custom up vector.
    const Quat sideways = Quat::lookRotation({0, 0, 1}, {1, 0, 0});
    expectNear(sideways * Vec3::up(), {1, 0, 0});
}

TEST(VectorSlerp, TurnsAlongTheShortestArcAndInterpolatesTheLength) {
    // A rising arc from (0,0,0) to (2,0,0) around (1,-1,0): halfway it is at the top.
    const Vec3 centre{1, -1, 0};
    const Vec3 mid = slerp(Vec3{0, 0, 0} - centre, Vec3{2, 0, 0} - centre, 0.5f);
    expectNear(mid, {0, std::sqrt(2.0f), 0});
    expectNear(centre + mid, {1, std::sqrt(2.0f) - 1, 0});

    expectNear(slerp({1, 0, 0}, {0, 0, 3}, 0.5f), Vec3{1, 0, 1}.normalized() * 2.0f);
    expectNear(slerp({1, 0, 0}, {0, 1, 0}, 0), {1, 0, 0});
    expectNear(slerp({1, 0, 0}, {0, 1, 0}, 1), {0, 1, 0});
    expectNear(slerp({1, 0, 0}, {0, 1, 0}, 2), {0, 1, 0});  // t clamped
    // Opposite directions: some half turn of the right length.
    const Vec3 half = slerp({2, 0, 0}, {-2, 0, 0}, 0.5f);
    EXPECT_NEAR(half.length(), 2.0f, kTol);
    EXPECT_NEAR(half.x, 0.0f, kTol);
    // A zero vector falls back to a straight line.
    expectNear(slerp({0, 0, 0}, {0, 4, 0}, 0.25f), {0, 1, 0});
}

TEST(SmoothDamp, NeverOvershootsAndReachesTheTarget) {
    struct Case {
        float smoothTime;
        float dt;
    };
    for (Case c : {Case{0.3f, 1.0f / 60.0f}, Case{0.05f, 0.1f}, Case{0.0001f, 1.0f / 60.0f}, Case{1.0f, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << "smoothTime " << c.smoothTime << " dt " << c.dt);
        const Vec3 target{10, -4, 2};
        Vec3 pos{0, 0, 0}, vel{0, 0, 0};
        float x = 0, xv = 0;
        const Vec3 dir = (target - pos).normalized();
        for (int i = 0; i < 600; ++i) {
            pos = smoothDamp(pos, target, vel, c.smoothTime, c.dt);
            x = smoothDamp(x, 10.0f, xv, c.smoothTime, c.dt);
            ASSERT_LE(dot(pos - target, dir), 1e-5f) << "step " << i;
            ASSERT_LE(x, 10.0f) << "step " << i;
        }
        expectNear(pos, target, 1e-3f);
        EXPECT_NEAR(x, 10.0f, 1e-3f);
    }
    // A tiny smooth time gets there in one step.
    Vec3 vel{};
    expectNear(smoothDamp(Vec3{0, 0, 0}, Vec3{5, 0, 0}, vel, 1e-6f, 1.0f / 60.0f), {5, 0, 0}, 1e-3f);
    float v = 0;
    EXPECT_NEAR(smoothDamp(0.0f, -5.0f, v, 1e-6f, 1.0f / 60.0f), -5.0f, 1e-3f);
    // Moving down onto a target below never passes it either.
    float y = 3, yv = -50;
    for (int i = 0; i < 100; ++i) {
        y = smoothDamp(y, 0.0f, yv, 0.2f, 1.0f / 60.0f);
        ASSERT_GE(y, 0.0f) << "step " << i;
    }
}

TEST(Matrix, TrsInverseAndQuatAgree) {
    const Quat r = Quat::euler({20, 70, -15});
    const Mat4 m = Mat4::trs({1, 2, 3}, r, {2, 0.5f, 3});
    const Vec3 p{0.2f, -1, 4};
    expectNear(m.transformPoint(p), Vec3{1, 2, 3} + r * scale(p, {2, 0.5f, 3}));
    expectNear(m.inverse().transformPoint(m.transformPoint(p)), p);
    expectNear((m * m.inverse()).transformPoint(p), p);
}

}  // namespace
}  // namespace sf
