#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/camera/CameraTypes.h"

using namespace sf;

namespace {

constexpr float kDt = 1.f / 60;

// The game's camera cut: raises a virtual camera's priority for 4 s, then lowers it.
struct CameraCut : Component {
    Ref<VirtualCamera> target;
    int32_t raised = 20;
    int32_t lowered = 5;
    void cut() { startRoutine(run()); }
    Routine run() {
        if (VirtualCamera* v = target.get()) v->priority = raised;
        co_await seconds(4);
        if (VirtualCamera* v = target.get()) v->priority = lowered;
    }
};

float angle(Quat a, Quat b) { return angleBetween(a, b); }

// A main camera with a brain, a player followed by the gameplay camera (priority 10) and a
// fixed showcase camera (priority 5) looking at a point of interest.
struct Rig {
    Runtime rt;
    SceneObject* camObj = rt.createObject("Main Camera");
    Camera* cam = camObj->addComponent<Camera>();
    CameraBrain* brain = camObj->addComponent<CameraBrain>();
    SceneObject* player = rt.createObject("Player");
    SceneObject* poi = rt.createObject("Zone");
    VirtualCamera* gameplay = nullptr;
    VirtualCamera* showcase = nullptr;
    CameraCut* cutter = nullptr;

    Rig() {
        camObj->setTag("MainCamera");
        player->setPosition({1, 0, 2});
        poi->setPosition({12, 0, 9});
        SceneObject* a = rt.createObject("Gameplay Cam");
        gameplay = a->addComponent<VirtualCamera>();
        gameplay->follow = player;
        gameplay->followOffset = {0, 12, -9};
        gameplay->fixedRotation = {50, 0, 0};
        gameplay->priority = 10;
        SceneObject* b = rt.createObject("Zone Cam");
        b->setPosition({4, 9, -2});
        showcase = b->addComponent<VirtualCamera>();
        showcase->lookAt = poi;
        showcase->priority = 5;
        showcase->fieldOfView = 40;
        cutter = rt.createObject("Cutter")->addComponent<CameraCut>();
        cutter->target = showcase;
    }
    void frame() { rt.frame(kDt); }
    Vec3 gameplayPos() const { return player->position() + Vec3{0, 12, -9}; }
};

}  // namespace

TEST(VirtualCamera, LiveCameraIsHighestPriorityThenMostRecentlyActivated) {
    Runtime rt;
    EXPECT_EQ(VirtualCamera::live(rt), nullptr);
    auto* a = rt.createObject("A")->addComponent<VirtualCamera>();
    auto* b = rt.createObject("B")->addComponent<VirtualCamera>();
    auto* c = rt.createObject("C")->addComponent<VirtualCamera>();
    a->priority = 10;
    b->priority = 10;
    c->priority = 3;
    EXPECT_EQ(VirtualCamera::live(rt), b);  // tie: activated after a
    a->object().setActive(false);
    a->object().setActive(true);
    EXPECT_EQ(VirtualCamera::live(rt), a);  // re-activated: now the most recent
    c->priority = 11;
    EXPECT_EQ(VirtualCamera::live(rt), c);
    c->setEnabled(false);
    EXPECT_EQ(VirtualCamera::live(rt), a);
    a->SetPriority(-1);  // the designer-wired form
    EXPECT_EQ(VirtualCamera::live(rt), b);
    {
        Runtime other;
        auto* o = other.createObject("O")->addComponent<VirtualCamera>();
        o->priority = 100;
        EXPECT_EQ(VirtualCamera::live(rt), b);
        EXPECT_EQ(VirtualCamera::live(other), o);
    }
}

TEST(CameraBrain, CameraCutBlendsThereAndBackAndEndsOnTheTargetPose) {
    Rig r;
    std::string trace;
    r.rt.trace().captureTo(&trace);

    // The first live camera is taken without a blend.
    r.frame();
    EXPECT_EQ(r.brain->liveCamera(), r.gameplay);
    EXPECT_FALSE(r.brain->isBlending());
    EXPECT_EQ(r.camObj->position(), r.gameplayPos());
    EXPECT_LT(angle(r.camObj->rotation(), Quat::euler({50, 0, 0})), 1e-3f);
    for (int i = 0; i < 10; ++i) r.frame();

    const CameraPose target = r.showcase->pose();
    const Vec3 start = r.camObj->position();
    const Quat startRot = r.camObj->rotation();
    r.cutter->cut();
    const double cutTime = r.rt.time();
    r.frame();
    const double blendStart = r.rt.time();
    EXPECT_EQ(r.brain->liveCamera(), r.showcase);
    ASSERT_TRUE(r.brain->isBlending());
    EXPECT_EQ(r.camObj->position(), start);  // the switch frame shows the old pose
    EXPECT_NE(trace.find("\"kind\": \"camera\", \"live\": \"Zone Cam\", \"blend\": 0.5"), std::string::npos) << trace;

    // Ease in-out along the straight line: slow start, half way at half time, monotonic.
    std::vector<float> progress;
    const float total = distance(start, target.position);
    while (r.brain->isBlending()) {
        r.frame();
        progress.push_back(1.f - distance(r.camObj->position(), target.position) / total);
        ASSERT_LT(progress.size(), 100u);
    }
    EXPECT_NEAR(r.rt.time() - blendStart, 0.5, 1e-4);
    ASSERT_EQ(progress.size(), 30u);
    EXPECT_LT(progress[6], 7.f / 30.f);        // eased in: behind the linear pace
    EXPECT_NEAR(progress[14], 0.5f, 1e-4f);   // 15 of 30 frames
    EXPECT_GT(progress[24], 25.f / 30.f);      // eased out: ahead of it near the end
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]);
    EXPECT_EQ(r.camObj->position(), target.position);
    EXPECT_LT(angle(r.camObj->rotation(), target.rotation), 1e-3f);
    EXPECT_GT(angle(startRot, target.rotation), 10.f);  // the rotation did change
    EXPECT_FLOAT_EQ(r.cam->fieldOfView, 40.f);

    // Four seconds after the cut the priority drops and the brain blends back.
    while (r.brain->liveCamera() == r.showcase) {
        r.frame();
        ASSERT_LT(r.rt.time() - cutTime, 5.0);
    }
    EXPECT_NEAR(r.rt.time() - cutTime, 4.0, kDt * 1.01);
    EXPECT_EQ(r.brain->liveCamera(), r.gameplay);
    EXPECT_TRUE(r.brain->isBlending());
    const double backStart = r.rt.time();
    while (r.brain->isBlending()) {
        r.frame();
        ASSERT_LT(r.rt.time() - backStart, 1.0);
    }
    EXPECT_NEAR(r.rt.time() - backStart, 0.5, 1e-4);
    EXPECT_EQ(r.camObj->position(), r.gameplayPos());
    EXPECT_LT(angle(r.camObj->rotation(), Quat::euler({50, 0, 0})), 1e-3f);
}

TEST(CameraBrain, FollowsAMovingTargetDuringAndAfterTheBlend) {
    Rig r;
    r.showcase->priority = 50;  // start on the showcase
    r.frame();
    ASSERT_EQ(r.brain->liveCamera(), r.showcase);
    r.showcase->priority = 5;
    for (int i = 0; i < 60; ++i) {
        r.player->setPosition(r.player->position() + Vec3{0.1f, 0, 0.05f});
        r.frame();
    }
    EXPECT_FALSE(r.brain->isBlending());
    EXPECT_EQ(r.camObj->position(), r.gameplayPos());

    // A cut (no blend time) to the look-at camera, which turns to face a moving point.
    r.brain->defaultBlend = 0;
    r.showcase->priority = 50;
    for (int i = 0; i < 5; ++i) {
        r.poi->setPosition(r.poi->position() + Vec3{0, 0, 1});
        r.frame();
        EXPECT_FALSE(r.brain->isBlending());
        Vec3 want = (r.poi->position() - r.camObj->position()).normalized();
        EXPECT_LT(angleBetween(r.camObj->forward(), want), 1e-2f);
    }
    EXPECT_EQ(r.camObj->position(), Vec3(4, 9, -2));
}

TEST(CameraBrain, InterruptedBlendContinuesFromWhereTheCameraIs) {
    Rig r;
    r.frame();
    r.showcase->priority = 20;
    for (int i = 0; i < 11; ++i) r.frame();  // the switch frame and 10 frames of blending
    ASSERT_TRUE(r.brain->isBlending());
    const Vec3 midway = r.camObj->position();
    r.showcase->priority = 5;
    r.frame();
    EXPECT_EQ(r.brain->liveCamera(), r.gameplay);
    EXPECT_EQ(r.camObj->position(), midway);  // no jump
    int frames = 0;
    while (r.brain->isBlending()) {
        r.frame();
        ++frames;
        ASSERT_LT(frames, 100);
    }
    EXPECT_EQ(frames, 30);  // a full blend from the midway pose
    EXPECT_EQ(r.camObj->position(), r.gameplayPos());
}

TEST(CameraBrain, HandsOverWhenTheLiveCameraGoesAndHoldsWhenNoneIsLeft) {
    Rig r;
    r.showcase->priority = 20;
    r.frame();
    ASSERT_EQ(r.brain->liveCamera(), r.showcase);
    r.rt.destroy(&r.showcase->object());
    r.frame();  // destroyed at the end of this frame, before the brain looks
    EXPECT_EQ(r.brain->liveCamera(), r.gameplay);
    EXPECT_TRUE(r.brain->isBlending());
    for (int i = 0; i < 30; ++i) r.frame();
    EXPECT_EQ(r.camObj->position(), r.gameplayPos());

    r.gameplay->setEnabled(false);
    const Vec3 before = r.camObj->position();
    r.player->setPosition({50, 0, 50});
    r.frame();
    EXPECT_EQ(r.brain->liveCamera(), nullptr);
    EXPECT_FALSE(r.brain->isBlending());
    EXPECT_EQ(r.camObj->position(), before);
    // A camera that appears after none was live is cut to.
    r.gameplay->setEnabled(true);
    r.frame();
    EXPECT_FALSE(r.brain->isBlending());
    EXPECT_EQ(r.camObj->position(), r.gameplayPos());
}

TEST(CameraBrain, CutStyleAndLinearStyle) {
    Rig r;
    r.brain->blendStyle = BlendStyle::Cut;
    r.frame();
    r.showcase->priority = 20;
    r.frame();
    EXPECT_FALSE(r.brain->isBlending());
    EXPECT_EQ(r.camObj->position(), Vec3(4, 9, -2));

    r.brain->blendStyle = BlendStyle::Linear;
    r.brain->defaultBlend = 1.0f;
    r.showcase->priority = 5;
    r.frame();
    const Vec3 from = r.camObj->position();
    for (int i = 0; i < 15; ++i) r.frame();
    const float done = distance(from, r.camObj->position()) / distance(from, r.gameplayPos());
    EXPECT_NEAR(done, 0.25f, 1e-3f);
    EXPECT_NEAR(r.brain->blendWeight(), 0.25f, 1e-4f);
}

TEST(CameraBrain, BlendLastsItsTimeAtCommonFrameRates) {
    // Frame durations are floats: 25 frames of 1/50 s add up to a hair under 0.5 s.
    for (int fps : {30, 50, 60, 120, 144}) {
        Rig r;
        const float dt = 1.f / float(fps);
        r.rt.frame(dt);
        r.showcase->priority = 20;
        r.rt.frame(dt);
        ASSERT_TRUE(r.brain->isBlending());
        int frames = 0;
        while (r.brain->isBlending() && frames < 1000) {
            r.rt.frame(dt);
            ++frames;
        }
        EXPECT_EQ(frames, fps / 2) << fps << " fps";
        EXPECT_EQ(r.camObj->position(), Vec3(4, 9, -2)) << fps << " fps";
    }
}
