#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/Window.h"
#include "tests/support/MathExpect.h"

using namespace sf;
using namespace sf::render;

namespace {

constexpr Vec2 kView{540, 960};

using sf::test::expectNear;

TEST(Camera, ProjectsTargetToCentreAndAxesTheRightWay) {
    Camera cam = Camera::lookingAt({0, 10, -10}, {0, 0, 0}, 50);
    auto centre = worldToScreen(cam, kView, {0, 0, 0});
    ASSERT_TRUE(centre.has_value());
    EXPECT_NEAR(centre->x, 270, 0.01f);
    EXPECT_NEAR(centre->y, 480, 0.01f);
    EXPECT_NEAR(centre->z, std::sqrt(200.f), 1e-3f) << "z is the distance along the view axis";

    // Left-handed: looking along +z, +x is to the right of the screen; farther away along
    // +z (up the floor) is higher on screen, i.e. smaller y.
    auto right = worldToScreen(cam, kView, {1, 0, 0});
    auto far = worldToScreen(cam, kView, {0, 0, 1});
    ASSERT_TRUE(right && far);
    EXPECT_GT(right->x, centre->x);
    EXPECT_NEAR(right->y, centre->y, 0.01f);
    EXPECT_LT(far->y, centre->y);

    EXPECT_FALSE(worldToScreen(cam, kView, {0, 20, -20}).has_value()) << "behind the camera";
    expectNear(cam.eyePosition(), {0, 10, -10}, 1e-5f, "eye");
}

TEST(Camera, RotationFollowsTheEulerConvention) {
    Camera cam;
    cam.position = {0, 0, 0};
    cam.rotation = Quat::euler({0, 90, 0});  // yaw 90: looks along +x
    auto ahead = worldToScreen(cam, kView, {5, 0, 0});
    ASSERT_TRUE(ahead.has_value());
    EXPECT_NEAR(ahead->x, 270, 0.01f);
    EXPECT_NEAR(ahead->y, 480, 0.01f);
    auto rightSide = worldToScreen(cam, kView, {5, 0, -1});  // -z is to the right when facing +x
    ASSERT_TRUE(rightSide.has_value());
    EXPECT_GT(rightSide->x, 270);
}

TEST(Camera, ScreenRayInvertsProjection) {
    struct Case {
        const char* name;
        Camera cam;
    };
    Camera ortho = Camera::lookingAt({3, 12, -8}, {0, 0, 2});
    ortho.orthoHalfHeight = 6;
    Camera matrices = Camera::fromMatrices(Mat4::lookAt({-4, 6, -6}, {0, 1, 0}, {0, 1, 0}),
                                           Mat4::perspective(60, kView.x / kView.y, 0.5f, 100));
    const Case cases[] = {
        {"perspective", Camera::lookingAt({3, 12, -8}, {0, 0, 2}, 45)},
        {"orthographic", ortho},
        {"matrices", matrices},
    };
    for (const Case& c : cases) {
        for (Vec2 px : {Vec2{270, 480}, Vec2{10, 20}, Vec2{530, 900}}) {
            Ray ray = screenToRay(c.cam, kView, px);
            EXPECT_NEAR(ray.direction.length(), 1.f, 1e-4f) << c.name;
            for (float t : {1.f, 7.f}) {
                auto back = worldToScreen(c.cam, kView, ray.origin + ray.direction * t);
                ASSERT_TRUE(back.has_value()) << c.name;
                EXPECT_NEAR(back->x, px.x, 0.05f) << c.name;
                EXPECT_NEAR(back->y, px.y, 0.05f) << c.name;
            }
        }
    }
    // Orthographic rays are parallel; perspective rays start at the near plane.
    Ray a = screenToRay(ortho, kView, {10, 20}), b = screenToRay(ortho, kView, {500, 900});
    EXPECT_NEAR(dot(a.direction, b.direction), 1.f, 1e-5f);
    expectNear(matrices.eyePosition(), {-4, 6, -6}, 1e-4f, "eye from view matrix");
}

TEST(Letterbox, KeepsTheAspectCentred) {
    struct Case {
        int w, h;
        float aspect;
        Viewport expected;
    };
    const Case cases[] = {
        {540, 960, 0.5625f, {0, 0, 540, 960}},      // exact fit
        {1080, 960, 0.5625f, {270, 0, 540, 960}},   // too wide: bars left and right
        {540, 1200, 0.5625f, {0, 120, 540, 960}},   // too tall: bars top and bottom
        {541, 960, 0.5625f, {0, 0, 540, 960}},      // odd remainder goes to the bar
        {800, 600, 0.f, {0, 0, 800, 600}},          // no aspect: the whole window
        {0, 600, 0.5625f, {0, 0, 0, 0}},            // minimised
    };
    for (const Case& c : cases) EXPECT_EQ(letterbox(c.w, c.h, c.aspect), c.expected) << c.w << "x" << c.h;
}

}  // namespace
