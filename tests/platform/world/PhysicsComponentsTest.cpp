// Collider components and CharacterController driven through a Runtime and its PhysicsSystem.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/Runtime.h"
#include "platform/world/CharacterController.h"
#include "platform/world/Collider.h"
#include "platform/world/PhysicsSystem.h"
#include "platform/world/WorldTypes.h"

namespace sf {

// Writes "enter:Other", "stay:Other", "leave:Other" for each hook call it receives.
struct ContactLog : Component {
    std::vector<std::string> log;
    // The entry is a new string built from the name, so the log stays readable after the other
    // object is destroyed.
    void onBodyEntered(Collider& other) { log.push_back("enter:" + other.object().name()); }
    void onBodyStays(Collider& other) { log.push_back("stay:" + other.object().name()); }
    void onBodyLeft(Collider& other) { log.push_back("leave:" + other.object().name()); }
};

namespace {

// Shorter than a physics step, which is 0.02 s going by the 25 steps per 0.5 s noted below. One
// such frame may therefore run no step at all, and tests that need one run several frames or a
// single frame of 0.05 s.
constexpr float kDt = 1.0f / 60;

// Collapses runs of equal entries: enter, stay, stay, leave -> enter, stay, leave.
std::vector<std::string> runs(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    // Only neighbours are merged: enter, leave, enter stays three entries, so a repeated visit to
    // the trigger is not hidden.
    for (const std::string& s : log)
        if (out.empty() || out.back() != s) out.push_back(s);
    return out;
}

struct PhysicsFixture : ::testing::Test {
    // Declared before rt and so destroyed after it, which lets the runtime's objects go while the
    // system still exists. It is created in SetUp because its constructor needs rt.
    std::unique_ptr<PhysicsSystem> physics;
    Runtime rt;
    // These three point at components on objects in rt. SetUp assigns them anew, and they dangle
    // once those objects are destroyed.
    ContactLog* triggerLog = nullptr;
    ContactLog* walkerLog = nullptr;
    CharacterController* walker = nullptr;

    // Also called by hand in the middle of a test, so it has to build the whole scene and reassign
    // every pointer. The system is added before the first collider is created.
    void SetUp() override {
        registerWorldTypes();
        physics = std::make_unique<PhysicsSystem>(rt);
        rt.addSystem(physics.get());
        SceneObject* floor = rt.createObject("Floor");
        // Centre at -0.5 with a height of 1 puts the floor's top at y = 0.
        floor->setPosition({0, -0.5f, 0});
        auto* fb = floor->addComponent<BoxCollider>();
        fb->size = {40, 1, 40};
        fb->isStatic = true;

        SceneObject* zone = rt.createObject("Zone");
        // With size 2 the trigger covers -1..1 in x and z and 0..2 in y, starting at floor level.
        zone->setPosition({0, 1, 0});
        auto* zb = zone->addComponent<BoxCollider>();
        zb->size = {2, 2, 2};
        zb->isTrigger = true;
        zb->isStatic = true;
        triggerLog = zone->addComponent<ContactLog>();

        SceneObject* w = rt.createObject("Walker");
        // Starts just above the floor and well short of the trigger. The capsule's centre is at
        // 0.9, half its height, so the object's position is at the walker's feet.
        w->setPosition({0, 0.05f, -4});
        walker = w->addComponent<CharacterController>();
        walker->radius = 0.4f;
        walker->height = 1.8f;
        walker->center = {0, 0.9f, 0};
        walkerLog = w->addComponent<ContactLog>();
    }
    void TearDown() override { rt.removeSystem(physics.get()); }

    // Walks the character along +z at 3 units/s with a little gravity until it reaches z.
    void walkTo(float z) {
        // The limit of 600 frames is 10 s, or 30 units at full speed, so a blocked walker ends the
        // loop instead of hanging the test. Running out is not reported here; callers check the
        // outcome themselves.
        for (int i = 0; i < 600 && walker->object().position().z < z; ++i) {
            // Move takes a displacement, hence the factor kDt: 3 units/s is 0.05 units a frame. A
            // failed ASSERT leaves only this helper, and the calling test carries on.
            ASSERT_TRUE(walker->Move(Vec3{0, -0.1f, 3} * kDt));
            rt.frame(kDt);
        }
    }
};

TEST_F(PhysicsFixture, WalkingThroughTriggerTellsBothSidesEnterStayLeave) {
    std::string trace;
    rt.trace().captureTo(&trace);
    // The trigger ends at z = 1 and the capsule's radius is 0.4, so the walker is clear from about
    // z = 1.4, well before it reaches 4.
    walkTo(4);
    for (int i = 0; i < 5; ++i) rt.frame(kDt);
    EXPECT_EQ(runs(triggerLog->log), (std::vector<std::string>{"enter:Walker", "stay:Walker", "leave:Walker"}));
    EXPECT_EQ(runs(walkerLog->log), (std::vector<std::string>{"enter:Zone", "stay:Zone", "leave:Zone"}));
    // The overlap runs from z = -1.4 to 1.4. That is 2.8 units at 3 units/s, about 0.93 s or some
    // 46 steps, far above the bound.
    EXPECT_GT(triggerLog->log.size(), 10u);  // stays on every step inside
    EXPECT_TRUE(walker->isGrounded());
    EXPECT_NEAR(walker->object().position().y, 0, 0.05f);  // stands on the floor collider
    // One line per enter and leave; stays on the first stay step and then every 25th (0.5 s).
    size_t lines = 0, stayLines = 0, stays = 0;
    for (char ch : trace) lines += ch == '\n';
    for (size_t at = trace.find(R"("phase": "stay")"); at != std::string::npos; at = trace.find(R"("phase": "stay")", at + 1))
        ++stayLines;
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    for (const std::string& s : triggerLog->log) stays += s.rfind("stay:", 0) == 0;
    // Division rounded up, since the first stay is traced and then every 25th after it. With 45
    // stays, (45 + 24) / 25 = 2, for stays 1 and 26.
    EXPECT_EQ(stayLines, (stays + PhysicsSystem::kStayTraceSteps - 1) / PhysicsSystem::kStayTraceSteps) << trace;
    EXPECT_GE(stayLines, 2u) << trace;
    // One enter, one leave and the stays account for the whole trace. So a contact is written
    // once, although both objects get their hooks called.
    EXPECT_EQ(lines, 2u + stayLines) << trace;
    EXPECT_NE(trace.find(R"("kind": "trigger", "phase": "stay", "trigger": "Zone", "other": "Walker")"),
              std::string::npos) << trace;
    EXPECT_NE(trace.find(R"("kind": "trigger", "phase": "enter", "trigger": "Zone", "other": "Walker")"),
              std::string::npos) << trace;
    EXPECT_NE(trace.find(R"("kind": "trigger", "phase": "leave", "trigger": "Zone", "other": "Walker")"),
              std::string::npos) << trace;
    // The trace holds a pointer to a local string, while rt lives on past this function. Detaching
    // here keeps TearDown and later destruction from writing to a string that is gone.
    rt.trace().captureTo(nullptr);
}

// Taking the walker out while inside the trigger: the trigger is told Leave once, and
// putting it back (where possible) gives a new Enter.
TEST_F(PhysicsFixture, WalkerTakenOutInsideTriggerGivesOneLeave) {
    enum class How { DisableComponent, DeactivateObject, DestroyObject };
    for (How how : {How::DisableComponent, How::DeactivateObject, How::DestroyObject}) {
        SCOPED_TRACE(int(how));
        // The framework has already run SetUp, so each round first undoes the previous scene. The
        // last round's scene is left to the framework's own TearDown.
        TearDown();
        physics.reset();
        // Fresh scene per case: the fixture's objects live in rt, so destroy them first.
        for (SceneObject* r : std::vector<SceneObject*>(rt.roots().begin(), rt.roots().end())) rt.destroyImmediate(r);
        // Gives fresh triggerLog, walkerLog and walker pointers; the old ones went with the
        // destroyed roots.
        SetUp();
        // Stops at the middle of the trigger, so the walker is surely inside when it is taken out.
        walkTo(0);
        for (int i = 0; i < 3; ++i) rt.frame(kDt);
        ASSERT_EQ(runs(triggerLog->log), (std::vector<std::string>{"enter:Walker", "stay:Walker"}));
        // Drops the enter and the stays, so what follows in the log comes from the removal alone.
        triggerLog->log.clear();

        if (how == How::DisableComponent) walker->setEnabled(false);
        if (how == How::DeactivateObject) walker->object().setActive(false);
        if (how == How::DestroyObject) rt.destroy(&walker->object());
        if (how != How::DestroyObject) {  // told at once, not at the next step
            EXPECT_EQ(triggerLog->log, (std::vector<std::string>{"leave:Walker"}));
        }
        for (int i = 0; i < 10; ++i) rt.frame(kDt);
        // Destruction waits for the end of the frame, so a physics step of that frame may
        // still report a stay first.
        std::vector<std::string> expected{"leave:Walker"};
        // More than one entry means that stays came in ahead of the leave. runs() folds them into
        // one, so a single extra element covers any number of them.
        if (how == How::DestroyObject && triggerLog->log.size() > 1) expected.insert(expected.begin(), "stay:Walker");
        EXPECT_EQ(runs(triggerLog->log), expected);
        EXPECT_EQ(triggerLog->log.back(), "leave:Walker");
        // Counted on the raw log, because runs() would merge two leaves in a row and hide a
        // duplicate.
        EXPECT_EQ(std::count(triggerLog->log.begin(), triggerLog->log.end(), "leave:Walker"), 1);
        // The walker no longer exists in this case, so the pointer must not be used and there is
        // nothing to put back.
        if (how == How::DestroyObject) continue;

        triggerLog->log.clear();
        if (how == How::DisableComponent) walker->setEnabled(true);
        if (how == How::DeactivateObject) walker->object().setActive(true);
        for (int i = 0; i < 3; ++i) rt.frame(kDt);
        ASSERT_FALSE(triggerLog->log.empty());
        // Only the first entry is fixed: three frames last 0.05 s, long enough for stays to follow
        // the enter.
        EXPECT_EQ(triggerLog->log.front(), "enter:Walker");
    }
}

TEST_F(PhysicsFixture, StaticWallStopsTheWalkerAndItSlidesAlong) {
    SceneObject* wall = rt.createObject("Wall");
    wall->setPosition({0, 1.5f, 2});
    auto* wb = wall->addComponent<BoxCollider>();
    // Spans x = -10..10, so the walker, drifting to about x = 4, cannot get round an end. Its near
    // face is at z = 2 - 0.25 = 1.75.
    wb->size = {20, 3, 0.5f};
    wb->isStatic = true;
    // 240 frames are 4 s. Unhindered, the walker would go from z = -4 to 8 and from x = 0 to 4.
    for (int i = 0; i < 240; ++i) {
        ASSERT_TRUE(walker->Move(Vec3{1, -0.1f, 3} * kDt));
        rt.frame(kDt);
    }
    Vec3 p = walker->object().position();
    EXPECT_LT(p.z, 2 - 0.25f - 0.4f + 0.05f);  // wall face minus the capsule radius
    // The way to the wall leads through the trigger, which ends at z = 1, so this also shows that
    // a trigger does not block the walker.
    EXPECT_GT(p.z, 1.0f);
    EXPECT_GT(p.x, 3.0f);  // kept sliding sideways along the wall
}

TEST_F(PhysicsFixture, MovedColliderFollowsItsTransformIntoTrigger) {
    SceneObject* ball = rt.createObject("Ball");
    ball->setPosition({5, 1, 0});
    ball->addComponent<SphereCollider>()->radius = 0.3f;
    rt.frame(0.05f);
    EXPECT_TRUE(triggerLog->log.empty());
    // Moved by setting the transform alone; the physics step has to pick up the new pose by
    // itself.
    ball->setPosition({0.5f, 1, 0});
    rt.frame(0.05f);
    ASSERT_FALSE(triggerLog->log.empty());
    EXPECT_EQ(triggerLog->log.front(), "enter:Ball");
    // Scaling the trigger's object down leaves the ball outside it.
    triggerLog->log.clear();
    // The log sits on the zone's own object, so this scales the trigger. Its half width drops from
    // 1 to 0.1, while the ball covers x = 0.2..0.8.
    triggerLog->object().setLocalScale({0.1f, 0.1f, 0.1f});
    rt.frame(0.05f);
    EXPECT_EQ(runs(triggerLog->log), (std::vector<std::string>{"leave:Ball"}));
}

// A body follows its object's world pose whatever changes up the parent chain, and only
// there: an edit to an unrelated object leaves it as it was.
TEST_F(PhysicsFixture, BodyFollowsEveryChangeUpItsParentChain) {
    SceneObject* top = rt.createObject("Top");
    SceneObject* middle = rt.createObject("Middle", top);
    SceneObject* box = rt.createObject("Box", middle);
    SceneObject* elsewhere = rt.createObject("Elsewhere");
    middle->setLocalPosition({1, 0, 0});
    box->setLocalPosition({0, 0.5f, 2});
    auto* collider = box->addComponent<BoxCollider>();
    collider->isStatic = true;  // static bodies hear nothing while they hold still
    struct Edit {
        const char* what;
        // A plain function pointer, which the lambdas below convert to because they capture
        // nothing. All take the same four objects, whichever they change.
        void (*apply)(SceneObject& top, SceneObject& middle, SceneObject& box, SceneObject& elsewhere);
    };
    // The edits add up and their order matters: "Elsewhere" is moved once the box hangs under it,
    // and "Middle" is moved while it is not above the box. The last edit puts the box back under
    // "Middle".
    const Edit edits[] = {
        {"top moved", [](SceneObject& t, SceneObject&, SceneObject&, SceneObject&) { t.setPosition({3, 0, -1}); }},
        {"top turned", [](SceneObject& t, SceneObject&, SceneObject&, SceneObject&) { t.setEulerAngles({0, 40, 0}); }},
        {"middle scaled", [](SceneObject&, SceneObject& m, SceneObject&, SceneObject&) { m.setLocalScale({2, 1, 3}); }},
        {"middle turned", [](SceneObject&, SceneObject& m, SceneObject&, SceneObject&) { m.setLocalEulerAngles({0, 0, 30}); }},
        {"box moved", [](SceneObject&, SceneObject&, SceneObject& b, SceneObject&) { b.setLocalPosition({1, 1, 1}); }},
        {"box to another parent", [](SceneObject&, SceneObject&, SceneObject& b, SceneObject& e) { b.setParent(&e, false); }},
        {"new parent moved", [](SceneObject&, SceneObject&, SceneObject&, SceneObject& e) { e.setPosition({-2, 1, 4}); }},
        {"middle moved, no longer above", [](SceneObject&, SceneObject& m, SceneObject&, SceneObject&) { m.setPosition({9, 9, 9}); }},
        {"middle to the new parent", [](SceneObject&, SceneObject& m, SceneObject& b, SceneObject&) { b.setParent(&m, false); }},
    };
    rt.frame(0.05f);  // at least one physics step
    for (const Edit& e : edits) {
        e.apply(*top, *middle, *box, *elsewhere);
        rt.frame(0.05f);  // at least one physics step
        // Asks the physics world for the body's own state, which is then compared with the
        // object's current pose. An edit to an object outside the chain leaves that pose alone, so
        // the body has to stay put too.
        std::optional<physics::ColliderDesc> d = physics->world().describe(collider->colliderId());
        ASSERT_TRUE(d) << e.what;
        Vec3 p = box->position();
        EXPECT_NEAR(d->pose.position.x, p.x, 1e-4f) << e.what;
        EXPECT_NEAR(d->pose.position.y, p.y, 1e-4f) << e.what;
        EXPECT_NEAR(d->pose.position.z, p.z, 1e-4f) << e.what;
        // A quaternion and its negative are the same rotation, so a dot product of either 1 or -1
        // counts as a match.
        EXPECT_NEAR(std::fabs(dot(d->pose.rotation, box->rotation())), 1.0f, 1e-5f) << e.what;
        Vec3 s = box->lossyScale();
        EXPECT_NEAR(d->pose.scale.x + d->pose.scale.y + d->pose.scale.z, s.x + s.y + s.z, 1e-4f) << e.what;
    }
}

// A static body whose chain grows deeper than the chain it remembers still follows each
// change up that chain, the objects it never saw before included.
TEST_F(PhysicsFixture, StaticBodyFollowsADeepChainItWasMovedUnder) {
    SceneObject* shelf = rt.createObject("Shelf");
    SceneObject* box = rt.createObject("Box", shelf);
    box->setLocalPosition({0, 0.5f, 3});
    auto* collider = box->addComponent<BoxCollider>();
    collider->isStatic = true;
    std::vector<SceneObject*> deep{rt.createObject("D0")};
    // Each object is created under the one before it, so a box below D7 has eight ancestors where
    // it had one.
    for (int i = 1; i < 8; ++i) deep.push_back(rt.createObject("D" + std::to_string(i), deep.back()));
    for (int i = 0; i < 3; ++i) rt.frame(0.05f);  // settled
    // Done only after the body has settled under "Shelf", so the static body already has a short
    // chain to remember when the long one replaces it.
    box->setParent(deep.back(), false);
    for (int i = 0; i < 3; ++i) rt.frame(0.05f);
    const struct {
        SceneObject* moved;
        Vec3 to;
    } moves[] = {{deep[0], {5, 0, 0}}, {deep[3], {0, 2, 0}}, {deep[7], {0, 0, -4}}, {shelf, {9, 9, 9}}};
    // The moves touch the top, the middle and the bottom of the new chain and add up: without
    // rotation or scale they shift the box by (5, 2, -4). The last one moves the former parent,
    // which must no longer affect the body.
    for (const auto& m : moves) {
        m.moved->setLocalPosition(m.to);
        for (int i = 0; i < 2; ++i) rt.frame(0.05f);
        std::optional<physics::ColliderDesc> d = physics->world().describe(collider->colliderId());
        ASSERT_TRUE(d) << m.moved->name();
        Vec3 p = box->position();
        EXPECT_NEAR(d->pose.position.x, p.x, 1e-4f) << m.moved->name();
        EXPECT_NEAR(d->pose.position.y, p.y, 1e-4f) << m.moved->name();
        EXPECT_NEAR(d->pose.position.z, p.z, 1e-4f) << m.moved->name();
    }
}

// The step passes over a collider whose fields are as applied and whose chain holds still;
// a field edited on such a settled collider (static, at rest for several steps) must still
// reach its body at the next step.
TEST_F(PhysicsFixture, FieldEditedOnASettledColliderReachesItsBody) {
    // One row per field: make adds the collider, edit changes a single field, and heard tells
    // whether the body's description shows the new value. The values are compared exactly, so a
    // field is expected to arrive unrounded.
    struct Case {
        const char* what;
        ShapeCollider* (*make)(SceneObject& o);
        void (*edit)(ShapeCollider& c);
        bool (*heard)(const physics::ColliderDesc& d);
    };
    // The return type is spelled out because the deduced one would be the concrete collider's
    // pointer, and the lambda would then not convert to the make function pointer.
    auto box = [](SceneObject& o) -> ShapeCollider* { return o.addComponent<BoxCollider>(); };
    auto sphere = [](SceneObject& o) -> ShapeCollider* { return o.addComponent<SphereCollider>(); };
    auto capsule = [](SceneObject& o) -> ShapeCollider* { return o.addComponent<CapsuleCollider>(); };
    const Case cases[] = {
        {"box size", box, [](ShapeCollider& c) { static_cast<BoxCollider&>(c).size = {3, 1, 2}; },
         [](const physics::ColliderDesc& d) { return d.shape.size == Vec3{3, 1, 2}; }},
        {"box center", box, [](ShapeCollider& c) { c.center = {0, 0.5f, 0}; },
         [](const physics::ColliderDesc& d) { return d.shape.center == Vec3{0, 0.5f, 0}; }},
        {"sphere radius", sphere, [](ShapeCollider& c) { static_cast<SphereCollider&>(c).radius = 0.8f; },
         [](const physics::ColliderDesc& d) { return d.shape.radius == 0.8f; }},
        {"sphere center", sphere, [](ShapeCollider& c) { c.center = {1, 0, 0}; },
         [](const physics::ColliderDesc& d) { return d.shape.center == Vec3{1, 0, 0}; }},
        {"capsule radius", capsule, [](ShapeCollider& c) { static_cast<CapsuleCollider&>(c).radius = 0.25f; },
         [](const physics::ColliderDesc& d) { return d.shape.radius == 0.25f; }},
        {"capsule height", capsule, [](ShapeCollider& c) { static_cast<CapsuleCollider&>(c).height = 3.0f; },
         [](const physics::ColliderDesc& d) { return d.shape.height == 3.0f; }},
        {"capsule direction", capsule,
         [](ShapeCollider& c) { static_cast<CapsuleCollider&>(c).direction = CapsuleDirection::X; },
         [](const physics::ColliderDesc& d) { return d.shape.direction == physics::Axis::X; }},
        {"made a trigger", box, [](ShapeCollider& c) { c.isTrigger = true; },
         [](const physics::ColliderDesc& d) { return d.isTrigger; }},
        {"made moving", box, [](ShapeCollider& c) { c.isStatic = false; },
         [](const physics::ColliderDesc& d) { return d.kind == physics::ColliderKind::Moving; }},
    };
    for (const Case& k : cases) {
        SceneObject* parent = rt.createObject("Shelf");
        SceneObject* o = rt.createObject("Part", parent);
        o->setLocalPosition({6, 0.5f, 6});
        ShapeCollider* c = k.make(*o);
        // Set for all rows, which also gives "made moving" a static body to change from.
        c->isStatic = true;
        for (int i = 0; i < 4; ++i) rt.frame(0.05f);  // settled: synced, then passed over
        std::optional<physics::ColliderDesc> before = physics->world().describe(c->colliderId());
        ASSERT_TRUE(before) << k.what;
        // Rules out an edit to a value the collider had already, which would pass without anything
        // reaching the body.
        ASSERT_FALSE(k.heard(*before)) << k.what;
        k.edit(*c);
        rt.frame(0.05f);
        // Described afresh under the collider's current id, since the earlier result is a copy
        // that does not follow the body.
        std::optional<physics::ColliderDesc> after = physics->world().describe(c->colliderId());
        ASSERT_TRUE(after) << k.what;
        EXPECT_TRUE(k.heard(*after)) << k.what;
        rt.destroyImmediate(parent);
    }
}

TEST(WorldTypes, CollidersAreDescribedByName) {
    // The lookup by name below needs the types registered. SetUp calls this for each fixture test
    // too, so repeated calls have to be harmless.
    registerWorldTypes();
    struct Case { const char* type; std::vector<const char*> fields; };
    const Case cases[] = {
        {"BoxCollider", {"center", "size", "isTrigger", "isStatic"}},
        {"SphereCollider", {"center", "radius", "isTrigger", "isStatic"}},
        {"CapsuleCollider", {"center", "radius", "height", "direction", "isTrigger", "isStatic"}},
        {"CharacterController", {"radius", "height", "center", "slopeLimit", "stepOffset", "skinWidth"}},
    };
    const TypeInfo& collider = typeOf<Collider>();
    for (const Case& c : cases) {
        const TypeInfo* t = TypeRegistry::get().findComponent(c.type);
        ASSERT_NE(t, nullptr) << c.type;
        // This covers CharacterController as well, which is why ContactLog can receive the walker
        // as a Collider&.
        EXPECT_TRUE(t->isA(collider)) << c.type;
        // The type name and the field are added to the message because one loop checks many pairs.
        for (const char* f : c.fields) EXPECT_NE(t->field(f), nullptr) << c.type << "." << f;
    }
}

}  // namespace
}  // namespace sf
