// The demo components driven through a Runtime with its physics, navigation and tween systems.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/demo/DemoEventSink.h"
#include "platform/demo/DemoJumper.h"
#include "platform/demo/DemoNavigator.h"
#include "platform/demo/DemoTypes.h"
#include "platform/demo/DemoWalker.h"
#include "platform/demo/DemoZoneTint.h"
#include "platform/input/Joystick.h"
#include "platform/scene/Runtime.h"
#include "platform/tween/TweenSystem.h"
#include "platform/mesh/MeshRenderer.h"
#include "platform/world/CharacterController.h"
#include "platform/world/Collider.h"
#include "platform/world/NavAgent.h"
#include "platform/world/NavShape.h"
#include "platform/world/NavSystem.h"
#include "platform/world/PhysicsSystem.h"
#include "platform/world/WorldTypes.h"
#include "tests/support/MathExpect.h"

namespace sf {

// Counts the calls of one designer-wired operation.
struct CallCounter : Component {
    int calls = 0;
    void Hit() { ++calls; }
    static void describe(TypeBuilder<CallCounter>& t) { t.operation<&CallCounter::Hit>("Hit"); }
};

namespace {

// One frame at 60 per second, so run(1) steps 60 frames.
constexpr float kDt = 1.0f / 60;

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Wires one call without setting an argument. The operation is looked up by name in the target's
// own type, so it must be registered in that type's describe().
EventList callTo(Component& target, const char* operation) {
    EventList list;
    EventCall call;
    call.target = Ref<Object>(&target);
    call.operation = target.type().operation(operation);
    list.calls.push_back(call);
    return list;
}

struct DemoFixture : ::testing::Test {
    // Systems outlive the runtime's objects, as in a session.
    std::unique_ptr<PhysicsSystem> physics;
    std::unique_ptr<NavSystem> nav;
    std::unique_ptr<TweenSystem> tweens;
    // Members are destroyed in reverse order, so the runtime goes before the systems declared
    // above it. They need a live runtime to be built, which is why SetUp() creates them rather
    // than initializers.
    Runtime rt;
    std::string trace;

    void SetUp() override {
        registerWorldTypes();
        registerDemoTypes();
        physics = std::make_unique<PhysicsSystem>(rt);
        rt.addSystem(physics.get());
        nav = std::make_unique<NavSystem>(rt);
        rt.addSystem(nav.get());
        tweens = std::make_unique<TweenSystem>(rt);  // adds itself
        rt.trace().captureTo(&trace);
        SceneObject* floor = rt.createObject("Floor");
        auto* box = floor->addComponent<BoxCollider>();
        // The box is 0.2 thick and centred at -0.1, so its top lies at y = 0, the height the tests
        // expect a standing walker to have.
        box->size = {20, 0.2f, 20};
        box->center = {0, -0.1f, 0};
        box->isStatic = true;
        auto* surface = floor->addComponent<NavSurface>();
        // The same box as the collider, so the navigation surface and the physical floor agree.
        surface->size = {20, 0.2f, 20};
        surface->offset = {0, -0.1f, 0};
    }
    void TearDown() override {
        // The trace string is declared after the runtime and so dies first; the runtime must let
        // go of the pointer before that.
        rt.trace().captureTo(nullptr);
        // The systems are taken out while both they and the runtime still exist, in the reverse
        // order of SetUp(). The tween system added itself but is still removed by hand.
        rt.removeSystem(tweens.get());
        rt.removeSystem(nav.get());
        rt.removeSystem(physics.get());
    }
    void run(float seconds) {
        // Adding 0.5 rounds to the nearest frame count. Without it a quotient just under 12, as
        // 0.2 s may give, would be cut to 11 frames.
        for (int i = 0, n = int(seconds / kDt + 0.5f); i < n; ++i) rt.frame(kDt);
    }
    DemoWalker* walker(Vec3 at) {
        SceneObject* o = rt.createObject("Walker");
        o->setPosition(at);
        auto* body = o->addComponent<CharacterController>();
        // With height 1.6 and centre 0.8 the body's lowest point is the object's origin, so
        // position y is the height of the feet.
        body->radius = 0.4f;
        body->height = 1.6f;
        body->center = {0, 0.8f, 0};
        auto* w = o->addComponent<DemoWalker>();
        w->speed = 3;
        return w;
    }
};

TEST_F(DemoFixture, WalkerFollowsTheStickAtItsSpeedAndFacesWhereItWalks) {
    DemoWalker* w = walker({0, 0, 0});
    SceneObject& o = w->object();
    run(0.2f);  // settles on the floor
    const Vec3 start = o.position();

    // Without a Joystick component the run's stick (keys, input script) drives it.
    rt.input().stick = {1, 0};
    rt.input().stickOverride = true;
    run(1);
    EXPECT_NEAR(o.position().x - start.x, 3, 0.15f);
    EXPECT_NEAR(o.position().z, start.z, 0.01f);
    EXPECT_NEAR(o.position().y, 0, 0.05f);
    EXPECT_TRUE(o.getComponent<CharacterController>()->isGrounded());
    // A yaw of 90 degrees faces +x, the way it has just walked; the second half of the test
    // expects 0 for +z.
    EXPECT_NEAR(o.eulerAngles().y, 90, 1);

    // A Joystick in the scene is used (its dead zone applies); stick up is world +z.
    SceneObject* js = rt.createObject("Joystick");
    js->addComponent<Joystick>()->deadZone = 0.2f;
    rt.input().stick = {0.1f, 0};  // inside the dead zone: still
    Vec3 at = o.position();
    run(0.5f);
    test::expectNear(o.position(), at, 0.01f);
    rt.input().stick = {0, 2};  // clamped to full deflection
    run(1);
    // A stick of length 2 still gives 3 units in a second, not 6.
    EXPECT_NEAR(o.position().z - at.z, 3, 0.15f);
    EXPECT_NEAR(o.position().x, at.x, 0.01f);
    EXPECT_NEAR(o.eulerAngles().y, 0, 1);

    // Released: it stands.
    rt.input().stick = {};
    rt.input().stickOverride = false;
    at = o.position();
    run(0.5f);
    test::expectNear(o.position(), at, 0.01f);
}

TEST_F(DemoFixture, WalkerSlidesAlongWallsInsteadOfPassingThem) {
    DemoWalker* w = walker({0, 0, 0});
    SceneObject* wall = rt.createObject("Wall");
    wall->setPosition({0, 0, 2});
    auto* b = wall->addComponent<BoxCollider>();
    // Spans x from -3 to 3 and z from 1.75 to 2.25, right across the walker's way forward.
    b->size = {6, 2, 0.5f};
    b->center = {0, 1, 0};
    b->isStatic = true;
    rt.input().stick = {0.5f, 1};
    rt.input().stickOverride = true;
    run(2);
    // The near face is at 1.75 and the body's radius is 0.4, so the centre should stop near 1.35;
    // the limit of 1.4 leaves 0.05 of slack.
    EXPECT_LT(w->object().position().z, 2 - 0.25f - 0.35f);  // kept in front of the wall
    EXPECT_GT(w->object().position().x, 1);                   // and slid along it
}

TEST_F(DemoFixture, JumperLandsOnItsSpotAfterItsDelayAndRestartReplaysTheJump) {
    SceneObject* spot = rt.createObject("Spot");
    spot->setPosition({3, 0, 1});
    SceneObject* item = rt.createObject("Item");
    item->setPosition({-2, 0.3f, 1});
    auto* counter = item->addComponent<CallCounter>();
    auto* j = item->addComponent<DemoJumper>();
    j->spot = Ref<SceneObject>(spot);
    // Added to the spot's position {3, 0, 1}, this makes the landing point {3, 0.8, 1}.
    j->spotOffset = {0, 0.8f, 0};
    j->duration = 1;
    j->delay = 0.5f;
    j->onLanded = callTo(*counter, "Hit");

    run(0.4f);
    test::expectNear(item->position(), (Vec3{-2, 0.3f, 1}), 1e-5f);  // still waiting
    // Now 1.1 s in: 0.5 s of delay and about 0.6 s of a one-second jump. The next run ends at 2 s,
    // past the landing at 1.5 s.
    run(0.7f);
    EXPECT_TRUE(j->jumping());
    EXPECT_GT(item->position().y, 0.8f);  // in the air
    run(0.9f);
    EXPECT_FALSE(j->jumping());
    test::expectNear(item->position(), (Vec3{3, 0.8f, 1}), 1e-5f);  // exactly on the spot
    EXPECT_EQ(j->landings(), 1);
    EXPECT_EQ(counter->calls, 1);
    // The pattern stops inside the position, so further digits of the height and the z value are
    // not compared.
    EXPECT_EQ(count(trace, R"("kind": "event", "name": "JumpLanded", "object": "Item", "position": [3, 0.8)"), 1u)
        << trace;

    // Restart: back to the start, then the same jump again.
    j->Restart();
    // Checked before another frame runs, so Restart() itself must put the item back.
    test::expectNear(item->position(), (Vec3{-2, 0.3f, 1}), 1e-5f);
    // Long enough for the one-second jump but not for delay and jump together, so a restarted jump
    // must skip the delay.
    run(1.1f);
    test::expectNear(item->position(), (Vec3{3, 0.8f, 1}), 1e-5f);
    EXPECT_EQ(j->landings(), 2);
    EXPECT_EQ(counter->calls, 2);

    // Restarted in mid-flight: the first jump is dropped, one landing follows.
    j->Restart();
    run(0.5f);
    j->Restart();
    // By now 1.6 s have passed since the first of the two restarts. Had its jump survived, it
    // would have landed as well and made the count 4.
    run(1.1f);
    EXPECT_EQ(j->landings(), 3);
    EXPECT_EQ(count(trace, "JumpLanded"), 3u);
}

TEST_F(DemoFixture, JumperWithoutSpotOrDestroyedMidJumpDoesNothing) {
    SceneObject* item = rt.createObject("Item");
    item->setPosition({1, 0, 1});
    auto* j = item->addComponent<DemoJumper>();
    run(0.2f);
    // Neither the automatic start nor an explicit restart may move an item that has no spot.
    j->Restart();
    run(1);
    test::expectNear(item->position(), (Vec3{1, 0, 1}), 1e-6f);
    EXPECT_EQ(j->landings(), 0);

    SceneObject* spot = rt.createObject("Spot");
    j->spot = Ref<SceneObject>(spot);
    j->Jump();
    run(0.3f);
    rt.destroy(j);  // the jump (owned by the object) still lands, unreported
    run(1);
    // The spot was never positioned, so the landing point is the origin.
    test::expectNear(item->position(), (Vec3{0, 0, 0}), 1e-5f);
    EXPECT_EQ(count(trace, "JumpLanded"), 0u);
}

TEST_F(DemoFixture, NavigatorWalksRoundAnObstacleAndReportsEachArrivalOnce) {
    SceneObject* wall = rt.createObject("Wall");
    wall->setPosition({0, 0, 2});
    auto* ob = wall->addComponent<NavObstacle>();
    // Covers x from -2 to 2 and z from 1.6 to 2.4, on the straight line from agent to goal. It has
    // no collider, so only path finding can keep the agent out.
    ob->size = {4, 1, 0.8f};
    ob->offset = {0, 0.5f, 0};
    SceneObject* goal = rt.createObject("Goal");
    goal->setPosition({0, 0, 4.5f});
    SceneObject* a = rt.createObject("Agent");
    a->setPosition({0, 0, 0});
    auto* agent = a->addComponent<NavAgent>();
    agent->speed = 2;
    agent->radius = 0.35f;
    auto* counter = a->addComponent<CallCounter>();
    auto* n = a->addComponent<DemoNavigator>();
    n->destination = Ref<SceneObject>(goal);
    n->delay = 1;
    n->onArrived = callTo(*counter, "Hit");
    // Runs once the obstacle is in place and before the agent's delay ends, so that the path is
    // planned round it.
    nav->rebuild();

    run(0.9f);
    EXPECT_LT(a->position().length(), 0.05f);  // waits out its delay
    float widest = 0;
    // Capped at 600 frames, or 10 s, so an agent that never arrives fails the assertion below
    // instead of hanging the test.
    for (int i = 0; i < 600 && !n->hasArrived(); ++i) {
        rt.frame(kDt);
        const Vec3 p = a->position();
        // Sideways distance counts only beside the obstacle, its depth plus 0.2 on either side.
        // Its half width is 2, so a larger value means the agent cleared the end.
        if (p.z > 1.4f && p.z < 2.6f) widest = std::max(widest, std::abs(p.x));
    }
    ASSERT_TRUE(n->hasArrived());
    EXPECT_GT(widest, 2.0f);  // went round the wall's end, not through it
    // Measured on the ground plane; height is left out.
    EXPECT_LT(Vec2(a->position().x, a->position().z - 4.5f).length(), n->arriveDistance + 1e-4f);
    // A second spent standing at the goal would expose an arrival that is reported again.
    run(1);
    EXPECT_EQ(counter->calls, 1);
    EXPECT_EQ(count(trace, R"("name": "AgentArrived", "object": "Agent", "destination": "Goal")"), 1u) << trace;

    // A new destination by path is a new trip with its own arrival; an unknown path changes nothing.
    SceneObject* other = rt.createObject("Other");
    other->setPosition({3, 0, 4.5f});
    n->GoTo("Nowhere");
    EXPECT_TRUE(n->hasArrived());
    n->GoTo("Other");
    EXPECT_FALSE(n->hasArrived());
    // The goals are 3 units apart, about 1.5 s at speed 2, so 4 s leaves ample room.
    run(4);
    EXPECT_TRUE(n->hasArrived());
    EXPECT_EQ(counter->calls, 2);
    EXPECT_EQ(count(trace, "AgentArrived"), 2u);
}

TEST_F(DemoFixture, EventSinkPunchesBackToRestScaleHoweverOftenItIsCalled) {
    SceneObject* o = rt.createObject("Beacon");
    o->setLocalScale({2, 2, 2});
    auto* s = o->addComponent<DemoEventSink>();
    s->punch = 0.5f;
    s->punchDuration = 0.4f;
    rt.frame(kDt);
    s->Pulse();
    run(0.2f);
    // Half way through the 0.4 s punch the scale peaks at 2 * (1 + 0.5) = 3.
    EXPECT_NEAR(o->localScale().x, 3, 0.05f);  // the top of the punch
    for (int i = 0; i < 5; ++i) {  // pulses faster than the punch
        s->Pulse();
        // Each pulse comes 0.1 s into a 0.4 s punch. If a punch took the current scale as its
        // base, the size would climb past 3 and never return to 2.
        run(0.1f);
    }
    EXPECT_LE(o->localScale().x, 3 + 1e-4f);
    run(0.5f);
    test::expectNear(o->localScale(), (Vec3{2, 2, 2}), 1e-5f);
    EXPECT_EQ(s->pulses, 6);
}

TEST_F(DemoFixture, ZoneTintStaysLitUntilTheLastBodyHasLeft) {
    SceneObject* zone = rt.createObject("Zone");
    auto* trig = zone->addComponent<BoxCollider>();
    // Reaches from -1 to 1 in x, so both walkers start inside. They stand 1 apart with radii of
    // 0.4 and do not touch.
    trig->size = {2, 2, 2};
    trig->center = {0, 1, 0};
    trig->isTrigger = true;
    trig->isStatic = true;
    auto* mesh = zone->addComponent<MeshRenderer>();
    mesh->color = {0, 0, 1, 0.3f};
    auto* tint = zone->addComponent<DemoZoneTint>();
    tint->occupiedColor = {0, 1, 0, 0.5f};
    DemoWalker* a = walker({-0.5f, 0, 0});
    DemoWalker* b = walker({0.5f, 0, 0});
    run(0.1f);
    EXPECT_EQ(tint->occupants(), 2);
    EXPECT_EQ(mesh->color, (Color{0, 1, 0, 0.5f}));
    a->object().setActive(false);  // leaves at once
    // No frame runs in between, so deactivation itself must deliver the leave. The destroyed
    // walker below is given a few frames first.
    EXPECT_EQ(tint->occupants(), 1);
    EXPECT_EQ(mesh->color, (Color{0, 1, 0, 0.5f}));
    rt.destroy(&b->object());
    run(0.1f);
    EXPECT_EQ(tint->occupants(), 0);
    // The colour the mesh had before anyone entered is back, alpha included.
    EXPECT_EQ(mesh->color, (Color{0, 0, 1, 0.3f}));
}

}  // namespace
}  // namespace sf
