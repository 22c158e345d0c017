// NavAgent / NavSurface / NavObstacle driven through a Runtime and its NavSystem.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/scene/Runtime.h"
#include "platform/world/NavAgent.h"
#include "platform/world/NavShape.h"
#include "platform/world/NavSystem.h"
#include "platform/world/WorldTypes.h"

namespace sf {
namespace {

constexpr float kDt = 1.0f / 60;

struct NavFixture : ::testing::Test {
    // Systems outlive the runtime's objects, as in a session.
    std::unique_ptr<NavSystem> nav;
    Runtime rt;

    void SetUp() override {
        registerWorldTypes();
        nav = std::make_unique<NavSystem>(rt);
        rt.addSystem(nav.get());
        SceneObject* floor = rt.createObject("Floor");
        floor->setPosition({0, -0.1f, 0});
        floor->addComponent<NavSurface>()->size = {10, 0.2f, 10};  // scaled to 20 x 20 below
        floor->setLocalScale({2, 1, 2});
    }
    void TearDown() override { rt.removeSystem(nav.get()); }

    SceneObject* obstacle(Vec3 at, Vec3 size, float yaw = 0) {
        SceneObject* o = rt.createObject("Obstacle");
        o->setPosition(at);
        o->setEulerAngles({0, yaw, 0});
        o->addComponent<NavObstacle>()->size = size;
        return o;
    }
    NavAgent* agent(Vec3 at) {
        SceneObject* o = rt.createObject("Walker");
        o->setPosition(at);
        auto* a = o->addComponent<NavAgent>();
        a->angularSpeed = 720;
        return a;
    }
    // Walks until arrived (or the frame budget runs out); calls check(position) every frame.
    template <class F>
    int walk(NavAgent* a, Vec3 to, F check, int maxFrames = 1200) {
        for (int i = 0; i < maxFrames; ++i) {
            a->SetDestination(to);
            rt.frame(kDt);
            check(a->object().position());
            if (a->arrived()) return i;
        }
        return -1;
    }
};

bool insideBox(Vec3 p, Vec3 center, Vec3 half) {
    return std::fabs(p.x - center.x) < half.x && std::fabs(p.z - center.z) < half.z;
}

TEST_F(NavFixture, AgentWalksAroundObstacleFacingItsMotionAndArrives) {
    // A yawed wall: 6 wide along its local x, turned 90 degrees so it spans z = -3..3 at x = 0.
    obstacle({0, 0.5f, 0}, {6, 1, 1}, 90);
    NavAgent* a = agent({-4, 0, 0});
    rt.frame(kDt);
    ASSERT_TRUE(a->onCrowd());
    EXPECT_EQ(nav->mesh().version(), 1u);

    float furthestZ = 0;
    int faced = 0, moving = 0;
    int frames = walk(a, {4, 0, 0}, [&](Vec3 p) {
        EXPECT_FALSE(insideBox(p, {0, 0, 0}, {0.5f, 0, 3})) << p.x << "," << p.z;
        furthestZ = std::max(furthestZ, std::fabs(p.z));
        Vec3 v = a->velocity();
        if (v.length() > 1.0f) {
            ++moving;
            if (dot(a->object().forward(), v.normalized()) > 0.8f) ++faced;
        }
    });
    ASSERT_GE(frames, 0) << "did not arrive";
    EXPECT_GT(furthestZ, 3.0f);  // went round an end of the wall
    EXPECT_LT(distance(a->object().position(), {4, 0, 0}), 0.3f);
    EXPECT_FALSE(a->hasPath());
    ASSERT_GT(moving, 30);
    EXPECT_GT(faced, moving * 8 / 10);  // facing follows the motion, apart from the turns
}

TEST_F(NavFixture, ObstacleActivatedLaterIsAvoidedAfterOneRebuild) {
    SceneObject* wall = obstacle({0, 0.5f, 0}, {1, 1, 8});
    wall->setActive(false);
    NavAgent* a = agent({-4, 0, 0});

    float maxZ = 0;
    ASSERT_GE(walk(a, {4, 0, 0}, [&](Vec3 p) { maxZ = std::max(maxZ, std::fabs(p.z)); }), 0);
    EXPECT_LT(maxZ, 0.5f);  // straight across while the wall is hidden
    std::uint32_t built = nav->mesh().version();

    wall->setActive(true);
    EXPECT_TRUE(nav->dirty());
    rt.frame(kDt);
    EXPECT_EQ(nav->mesh().version(), built + 1);
    rt.frame(kDt);
    EXPECT_EQ(nav->mesh().version(), built + 1);  // rebuilt once, not every frame

    maxZ = 0;
    ASSERT_GE(walk(a, {-4, 0, 0}, [&](Vec3 p) {
                  EXPECT_FALSE(insideBox(p, {0, 0, 0}, {0.5f, 0, 4})) << p.x << "," << p.z;
                  maxZ = std::max(maxZ, std::fabs(p.z));
              }), 0);
    EXPECT_GT(maxZ, 4.0f);
}

TEST_F(NavFixture, HandPlacedPositionAndWarpAreHonoured) {
    NavAgent* a = agent({-4, 0, -4});
    for (int i = 0; i < 30; ++i) {
        a->SetDestination({4, 0, -4});
        rt.frame(kDt);
    }
    ASSERT_GT(a->object().position().x, -3.5f);

    // Placed by hand between frames: the agent continues from there.
    a->object().setPosition({-4, 0, 4});
    rt.frame(kDt);
    Vec3 p = a->object().position();
    EXPECT_LT(distance({p.x, 0, p.z}, {-4, 0, 4}), 0.2f);
    EXPECT_TRUE(a->hasPath());

    EXPECT_TRUE(a->Warp({2, 0, 2}));
    p = a->object().position();
    EXPECT_LT(distance({p.x, 0, p.z}, {2, 0, 2}), 0.01f);
    EXPECT_TRUE(a->velocity() == Vec3{});

    ASSERT_GE(walk(a, {4, 0, -4}, [](Vec3) {}), 0);
    EXPECT_LT(distance(a->object().position(), {4, 0, -4}), 0.3f);
}

// The agent's fields are read every step: a change reaches the crowd, an invalid value is
// refused and the last valid one stays.
TEST_F(NavFixture, FieldChangesReachTheCrowdAndInvalidOnesAreRefused) {
    NavAgent* a = agent({-8, 0, -8});
    auto topSpeed = [&](int frames) {
        float top = 0;
        for (int i = 0; i < frames; ++i) {
            a->SetDestination({8, 0, 8});
            rt.frame(kDt);
            if (i >= frames - 20) top = std::max(top, a->velocity().length());
        }
        return top;
    };
    for (auto [speed, expected] : {std::pair{1.f, 1.f}, {-1.f, 1.f}, {2.f, 2.f}}) {
        SCOPED_TRACE(speed);
        a->speed = speed;
        EXPECT_NEAR(topSpeed(60), expected, 0.05f);
    }
    EXPECT_FALSE(a->arrived());
}

// Under a moved and turned parent the agent still walks in world space, and is not taken for
// one placed by hand.
TEST_F(NavFixture, AgentUnderATurnedParentWalksInWorldSpace) {
    SceneObject* group = rt.createObject("Group");
    group->setPosition({1, 0, -2});
    group->setEulerAngles({0, 90, 0});
    NavAgent* a = agent({-4, 0, -4});
    a->object().setParent(group, true);
    int warps = 0;
    Vec3 last = a->object().position();
    ASSERT_GE(walk(a, {4, 0, 4},
                   [&](Vec3 p) {
                       warps += distance(p, last) > 0.2f;  // a step of 1/60 s is about 6 cm
                       last = p;
                   }),
              0);
    EXPECT_EQ(warps, 0);
    EXPECT_LT(distance(a->object().position(), {4, 0, 4}), 0.3f);
}

// A customer arriving at its slot is turned to face the desk while it still covers the last few
// centimetres: that facing holds while it settles and stands, whichever way it came from, and
// it faces where it walks once it is sent somewhere new.
TEST_F(NavFixture, HandSetFacingHoldsUntilTheNextDestination) {
    for (float setYaw : {180.f, 0.f}) {
        SCOPED_TRACE(setYaw);
        NavAgent* a = agent({-4, 0, 0});
        const Vec3 slot{4, 0, 0};
        for (int i = 0; i < 600 && distance(a->object().position(), slot) >= 0.28f; ++i) {
            a->SetDestination(slot);
            rt.frame(kDt);
        }
        ASSERT_FALSE(a->arrived());
        EXPECT_NEAR(a->object().eulerAngles().y, 90, 5);  // walking along +x
        a->object().setEulerAngles({0, setYaw, 0});
        for (int i = 0; i < 120; ++i) {
            a->SetDestination(slot);  // the same destination: still settling on the slot
            rt.frame(kDt);
            ASSERT_NEAR(std::cos((a->object().eulerAngles().y - setYaw) * kDegToRad), 1, 1e-4) << "frame " << i;
        }
        EXPECT_TRUE(a->arrived());
        // Sent off towards -z it turns to yaw 180.
        ASSERT_GE(walk(a, {4, 0, -6}, [](Vec3) {}), 0);
        EXPECT_NEAR(std::cos((a->object().eulerAngles().y - 180) * kDegToRad), 1, 1e-3);
        rt.destroyImmediate(&a->object());
    }
}

// A character that turns to face a desk as it stops keeps that facing while it coasts and
// waits, and turns with its motion again once it is sent somewhere else.
TEST_F(NavFixture, FacingSetByHandHoldsUntilANewDestination) {
    NavAgent* a = agent({-4, 0, 0});
    for (int i = 0; i < 40; ++i) {
        a->SetDestination({4, 0, 0});
        rt.frame(kDt);
    }
    ASSERT_GT(a->velocity().length(), 1.0f);  // walking towards +x
    a->object().setEulerAngles({0, 180, 0});
    for (int i = 0; i < 120; ++i) {
        a->SetDestination({4, 0, 0});  // the same destination again
        rt.frame(kDt);
        ASSERT_NEAR(std::fabs(a->object().eulerAngles().y), 180.f, 0.5f) << "frame " << i;
    }
    ASSERT_GE(walk(a, {-4, 0, 0}, [](Vec3) {}), 0);
    EXPECT_GT(dot(a->object().forward(), {-1, 0, 0}), 0.9f);  // faces the way it walked back
}

TEST_F(NavFixture, AgentLeavesTheCrowdWhenDeactivatedOrDestroyed) {
    NavAgent* a = agent({0, 0, 0});
    rt.frame(kDt);
    EXPECT_EQ(nav->crowd().agentCount(), 1);
    a->object().setActive(false);
    EXPECT_EQ(nav->crowd().agentCount(), 0);
    a->object().setActive(true);
    rt.frame(kDt);
    EXPECT_EQ(nav->crowd().agentCount(), 1);
    a->setEnabled(false);
    EXPECT_EQ(nav->crowd().agentCount(), 0);
    a->setEnabled(true);
    rt.destroy(&a->object());
    rt.frame(kDt);
    EXPECT_EQ(nav->crowd().agentCount(), 0);
}

TEST(NavTypes, FieldsAreDescribedByName) {
    registerWorldTypes();
    const TypeInfo* t = TypeRegistry::get().findComponent("NavAgent");
    ASSERT_NE(t, nullptr);
    for (const char* f : {"speed", "acceleration", "angularSpeed", "stoppingDistance", "radius", "height", "updateRotation"})
        EXPECT_NE(t->field(f), nullptr) << f;
    EXPECT_NE(t->operation("Stop"), nullptr);
    for (const char* name : {"NavSurface", "NavObstacle"}) {
        const TypeInfo* s = TypeRegistry::get().findComponent(name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_NE(s->field("size"), nullptr);
        EXPECT_NE(s->field("offset"), nullptr);
    }
}

}  // namespace
}  // namespace sf
