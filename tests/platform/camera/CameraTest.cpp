#include <gtest/gtest.h>

#include <cmath>

#include "platform/camera/CameraTypes.h"
#include "tests/support/MathExpect.h"

using namespace sf;

namespace {

using sf::test::expectNear;

// Half extents of the view at 10 units in front of a 60 degree, 1080 x 1920 camera.
const float kHalfH = 10.f * std::tan(30.f * kDegToRad);
const float kHalfW = kHalfH * 1080.f / 1920.f;

}  // namespace

TEST(CameraComponent, WorldToScreenOfKnownPoints) {
    struct Case {
        const char* what;
        Vec3 camPos;
        Vec3 camEuler;
        Vec3 world;
        Vec3 screen;  // pixels from the bottom-left, depth
    };
    const float diag = std::sqrt(200.f);
    const Case cases[] = {
        {"centre", {0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {540, 960, 10}},
        {"top right", {0, 0, 0}, {0, 0, 0}, {kHalfW, kHalfH, 10}, {1080, 1920, 10}},
        {"bottom left", {0, 0, 0}, {0, 0, 0}, {-kHalfW, -kHalfH, 10}, {0, 0, 10}},
        {"top left", {0, 0, 0}, {0, 0, 0}, {-kHalfW, kHalfH, 10}, {0, 1920, 10}},
        {"bottom right", {0, 0, 0}, {0, 0, 0}, {kHalfW, -kHalfH, 10}, {1080, 0, 10}},
        {"right edge, twice as far", {0, 0, 0}, {0, 0, 0}, {2 * kHalfW, 0, 20}, {1080, 960, 20}},
        // Pitched down 45 degrees from (0, 10, -10): the origin is dead ahead.
        {"pitched centre", {0, 10, -10}, {45, 0, 0}, {0, 0, 0}, {540, 960, diag}},
        // Turned right 90 degrees: world +x is forward, world +z is to the left.
        {"yawed", {0, 0, 0}, {0, 90, 0}, {10, 0, kHalfW}, {0, 960, 10}},
        {"offset camera", {3, 1, -5}, {0, 0, 0}, {3, 1, 5}, {540, 960, 10}},
    };
    Runtime rt;
    SceneObject* obj = rt.createObject("Cam");
    auto* cam = obj->addComponent<Camera>();
    EXPECT_EQ(cam->screenSize(), Vec2(1080, 1920));
    for (const Case& c : cases) {
        obj->setPosition(c.camPos);
        obj->setEulerAngles(c.camEuler);
        expectNear(cam->worldToScreenPoint(c.world), c.screen, 2e-3f, c.what);
        // And back: the pixel at that depth is the world point, and the pixel's ray passes it.
        expectNear(cam->screenToWorldPoint(c.screen), c.world, 1e-4f, c.what);
        Ray ray = cam->screenPointToRay({c.screen.x, c.screen.y});
        Vec3 toPoint = c.world - ray.origin;
        expectNear(ray.direction * toPoint.length(), toPoint, 1e-3f, c.what);
        EXPECT_NEAR(ray.direction.length(), 1.f, 1e-5f) << c.what;
    }
}

TEST(CameraComponent, PointsBehindTheCameraHaveNegativeDepth) {
    Runtime rt;
    SceneObject* obj = rt.createObject("Cam");
    obj->setPosition({0, 10, -10});
    obj->setEulerAngles({45, 0, 0});
    auto* cam = obj->addComponent<Camera>();
    EXPECT_LT(cam->worldToScreenPoint({0, 20, -20}).z, 0.f);   // straight behind
    EXPECT_LT(cam->worldToScreenPoint({5, 15, -20}).z, 0.f);   // behind and aside
    EXPECT_NEAR(cam->worldToScreenPoint({0, 10, -10}).z, 0.f, 1e-6f);  // the eye itself
    Vec3 eye = cam->worldToScreenPoint({0, 10, -10});
    EXPECT_TRUE(std::isfinite(eye.x) && std::isfinite(eye.y));
}

TEST(CameraComponent, ScreenSizeIsPerRuntimeAndDrivesTheProjection) {
    Runtime rt;
    auto* cam = rt.createObject("Cam")->addComponent<Camera>();
    cam->setScreenSize({720, 1280});
    EXPECT_EQ(Screen::of(rt).size(), Vec2(720, 1280));
    // Same aspect: the same world point lands at the same fraction of the screen.
    expectNear(cam->worldToScreenPoint({kHalfW, kHalfH, 10}), {720, 1280, 10}, 2e-3f, "corner");
    cam->setScreenSize({1920, 1080});
    EXPECT_NEAR(cam->aspect(), 16.f / 9.f, 1e-6f);
    const float halfW = kHalfH * 1920.f / 1080.f;
    expectNear(cam->worldToScreenPoint({halfW, -kHalfH, 10}), {1920, 0, 10}, 2e-3f, "landscape corner");

    Runtime other;
    auto* cam2 = other.createObject("Cam")->addComponent<Camera>();
    EXPECT_EQ(cam2->screenSize(), Screen::kDefaultSize);
}

TEST(CameraComponent, ViewProjectionMatchesWorldToScreen) {
    // What the renderer will draw with must agree with what picking and world-anchored
    // interface elements compute.
    Runtime rt;
    SceneObject* obj = rt.createObject("Cam");
    obj->setPosition({2, 8, -6});
    obj->setEulerAngles({35, -20, 0});
    auto* cam = obj->addComponent<Camera>();
    cam->fieldOfView = 45;
    Mat4 vp = cam->projectionMatrix() * cam->viewMatrix();
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, 2, 3}, Vec3{-4, 0, 5}}) {
        Vec3 ndc = vp.transformPoint(p);
        Vec3 s = cam->worldToScreenPoint(p);
        EXPECT_NEAR(s.x, (ndc.x * 0.5f + 0.5f) * 1080.f, 1e-2f);
        EXPECT_NEAR(s.y, (ndc.y * 0.5f + 0.5f) * 1920.f, 1e-2f);
        EXPECT_NEAR(s.z, dot(p - obj->position(), obj->forward()), 1e-4f);
    }
}

TEST(CameraComponent, MainCameraPrefersTheTagThenTheFirstActive) {
    Runtime rt;
    EXPECT_EQ(Camera::main(rt), nullptr);
    auto* first = rt.createObject("First")->addComponent<Camera>();
    auto* second = rt.createObject("Second")->addComponent<Camera>();
    EXPECT_EQ(Camera::main(rt), first);

    SceneObject* taggedObj = rt.createObject("Tagged");
    taggedObj->setTag("MainCamera");
    auto* tagged = taggedObj->addComponent<Camera>();
    EXPECT_EQ(Camera::main(rt), tagged);

    tagged->setEnabled(false);
    EXPECT_EQ(Camera::main(rt), first);
    first->object().setActive(false);
    EXPECT_EQ(Camera::main(rt), second);
    taggedObj->setActive(false);
    tagged->setEnabled(true);
    EXPECT_EQ(Camera::main(rt), second);  // enabled but its object is inactive
    taggedObj->setActive(true);
    EXPECT_EQ(Camera::main(rt), tagged);

    // Another runtime's cameras are not this one's.
    {
        Runtime other;
        EXPECT_EQ(Camera::main(other), nullptr);
        auto* otherCam = other.createObject("Cam")->addComponent<Camera>();
        EXPECT_EQ(Camera::main(other), otherCam);
        EXPECT_EQ(Camera::main(rt), tagged);
    }
    // Destroyed cameras leave the lookup.
    rt.destroy(taggedObj);
    rt.frame(1.f / 60);
    EXPECT_EQ(Camera::main(rt), second);
}

TEST(AudioListener, SoundOutputFollowsAnActiveEnabledListener) {
    Runtime rt;
    EXPECT_FALSE(AudioListener::soundOutputEnabled(rt));
    SceneObject* cam = rt.createObject("Cam");
    auto* listener = cam->addComponent<AudioListener>();
    EXPECT_TRUE(AudioListener::soundOutputEnabled(rt));

    // The sound setting switches the flag, also through a designer-wired call.
    const OperationInfo* op = typeOf<AudioListener>().operation("SetEnabled");
    ASSERT_NE(op, nullptr);
    op->invoke(static_cast<Component*>(listener), Value(false));
    EXPECT_FALSE(listener->enabled());
    EXPECT_FALSE(AudioListener::soundOutputEnabled(rt));
    listener->setEnabled(true);
    EXPECT_TRUE(AudioListener::soundOutputEnabled(rt));

    cam->setActive(false);
    EXPECT_FALSE(AudioListener::soundOutputEnabled(rt));
    cam->setActive(true);
    {
        Runtime other;
        EXPECT_FALSE(AudioListener::soundOutputEnabled(other));
    }
    rt.destroy(cam);
    rt.frame(1.f / 60);
    EXPECT_FALSE(AudioListener::soundOutputEnabled(rt));
}
