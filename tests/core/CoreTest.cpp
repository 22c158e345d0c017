/*
 * Steps a bare runtime by hand to check the routine helpers, the transform setters, the score
 * event and the object pool without a booted game. Each routine test runs one warm-up frame first,
 * so deltaTime is already 1/60 when a routine starts and takes its first step inside the start
 * call. The event and the pool instance are static and outlive a test: event tests unsubscribe
 * what they added, and the pool fixture resets the instance before it adds a new pool.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/CoreTypes.h"
#include "core/Events.h"
#include "core/Helper.h"
#include "core/PoolSystem.h"
#include "core/TransformExtension.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Template.h"
#include "tests/support/AllocationCounter.h"

using namespace sf;
using namespace sf::game;

namespace {
// The durations used below are whole numbers of this step: 0.1 s is 6 steps and 0.5 s is 30, which
// is what lets the tests predict values frame by frame.
constexpr float kDt = 1.0f / 60;

// A component to host routines.
struct Host : Component {};

// Routines run on one object and act on another, so a test can destroy the target while the host
// that runs the routine stays alive.
struct RoutineFixture : testing::Test {
    Runtime rt;
    SceneObject* hostObj = rt.createObject("Host");
    Host* host = hostObj->addComponent<Host>();
    SceneObject* target = rt.createObject("Target");
};
}  // namespace

TEST_F(RoutineFixture, ScaleChangerStepsFromTheStartFrameAndEndsExactly) {
    rt.frame(kDt);  // the host is past its first frame; deltaTime is 1/60
    std::vector<float> seen;
    host->startRoutine(Helper::ScaleChanger(target, {0, 0, 0}, {1, 1, 1}, 0.1f));
    seen.push_back(target->localScale().x);  // the first step runs inside the start call
    // Eleven samples in all: one from the start call and ten from frames. The scale reaches 1 at
    // the sixth, so the last five show that it stays there.
    for (int i = 0; i < 10; ++i) {
        rt.frame(kDt);
        seen.push_back(target->localScale().x);
    }
    // Each step adds (1/60) / 0.1 = 1/6 of the way.
    const float expected[] = {1 / 6.f, 2 / 6.f, 3 / 6.f, 4 / 6.f, 5 / 6.f, 1.f};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(seen[size_t(i)], expected[i], 1e-4) << i;
    EXPECT_EQ(target->localScale(), Vec3(1, 1, 1));
    EXPECT_EQ(seen.back(), 1.f);
}

TEST_F(RoutineFixture, ZeroDurationAssignsNothing) {
    rt.frame(kDt);
    // Neither value is a start or end point of the routines below, so a single write from either
    // of them would show up in the final checks.
    target->setLocalScale({2, 2, 2});
    target->setPosition({3, 0, 0});
    host->startRoutine(Helper::ScaleChanger(target, {0, 0, 0}, {1, 1, 1}, 0));
    host->startRoutine(Helper::MovetoPoint(target, {9, 9, 9}, -1));
    rt.frame(kDt);
    EXPECT_EQ(target->localScale(), Vec3(2, 2, 2));
    EXPECT_EQ(target->position(), Vec3(3, 0, 0));
}

TEST_F(RoutineFixture, RisingArcBulgesUpwardsAroundTheLoweredCentre) {
    rt.frame(kDt);
    // 0.5 s duration; after 15 frames t = 0.5.
    host->startRoutine(Helper::MovetoPointWithRising(target, {2, 0, 0}, 0.5f));
    // With the step taken in the start call this makes 15 steps, 0.25 s of the 0.5 s.
    for (int i = 0; i < 14; ++i) rt.frame(kDt);
    Vec3 mid = target->position();
    EXPECT_NEAR(mid.x, 1.f, 1e-3);
    // A circle through (0,0) and (2,0) centred at (1,-1) has radius sqrt(2), so its top is at y =
    // sqrt(2) - 1, about 0.414.
    EXPECT_NEAR(mid.y, std::sqrt(2.f) - 1.f, 1e-3);
    // 15 steps remain; the five spare frames show that the target rests at the end point.
    for (int i = 0; i < 20; ++i) rt.frame(kDt);
    EXPECT_NEAR(target->position().x, 2.f, 1e-5);
    EXPECT_NEAR(target->position().y, 0.f, 1e-5);
}

TEST_F(RoutineFixture, FadeInRevealsChildrenFromTheLast) {
    rt.frame(kDt);
    SceneObject* a = rt.createObject("A", target);
    SceneObject* b = rt.createObject("B", target);
    // Both children start at zero scale, so the first frame with a positive scale marks the start
    // of that child's growth.
    a->setLocalScale({});
    b->setLocalScale({});
    double start = rt.time();
    host->startRoutine(Helper::FadeIn({1, 1, 1}, target, 0.1f));
    // Negative means not seen yet; the test on it below keeps the first time and ignores later
    // frames.
    double bStarted = -1, aStarted = -1;
    for (int i = 0; i < 120; ++i) {
        rt.frame(kDt);
        if (bStarted < 0 && b->localScale().x > 0) bStarted = rt.time() - start;
        if (aStarted < 0 && a->localScale().x > 0) aStarted = rt.time() - start;
    }
    // 0.3 s of waiting, then the last child; the first child after 0.1 s (6 frames) + 0.1 s.
    EXPECT_NEAR(bStarted, 0.3, 1e-3);
    // The tolerance is a little over one frame (0.0167 s), since each finished wait can resume a
    // frame late.
    EXPECT_NEAR(aStarted, 0.3 + 0.1 + 0.1, 0.02);
    EXPECT_EQ(a->localScale(), Vec3(1, 1, 1));
    EXPECT_EQ(b->localScale(), Vec3(1, 1, 1));
}

TEST_F(RoutineFixture, RoutineEndsQuietlyWhenItsObjectIsDestroyed) {
    rt.frame(kDt);
    host->startRoutine(Helper::MovetoPoint(target, {5, 0, 0}, 1));
    rt.frame(kDt);
    rt.destroy(target);
    // The move needs 60 steps to finish, so a live count of zero after these few frames comes from
    // the destroyed target and not from a normal end.
    for (int i = 0; i < 5; ++i) rt.frame(kDt);
    EXPECT_EQ(rt.liveRoutineCount(), 0u);
}

TEST(TransformExtension, OnlyAndSetVariants) {
    Runtime rt;
    SceneObject* p = rt.createObject("P");
    p->setPosition({1, 2, 3});
    SceneObject* c = rt.createObject("C", p);
    c->setLocalPosition({4, 5, 6});
    TransformExtension::SetGlobalPosY(*c, 0);
    // The child's world position was (1,2,3) + (4,5,6) = (5,7,9); the plain setter replaces y and
    // keeps the other two axes.
    EXPECT_EQ(c->position(), Vec3(5, 0, 9));
    // The Only variant writes zero to the axes it does not name, so x and y are lost here.
    TransformExtension::SetOnlyLocalPosZ(*c, 2);
    EXPECT_EQ(c->localPosition(), Vec3(0, 0, 2));
    TransformExtension::SetScale(*c, 1, 2, 3);
    TransformExtension::SetLocalScaleY(*c, 7);
    EXPECT_EQ(c->localScale(), Vec3(1, 7, 3));
    TransformExtension::SetOnlyGlobalEulerY(*c, 90);
    EXPECT_NEAR(c->eulerAngles().y, 90, 1e-3);
    TransformExtension::SetActive(*c, false);
    EXPECT_FALSE(c->activeSelf());
}

TEST(Events, HandlersRunInSubscriptionOrderAndMayUnsubscribe) {
    std::vector<int> calls;
    int second = 0;
    int first = Events::ScoreAdded.subscribe([&](int a) {
        calls.push_back(a);
        // Captured by reference because the id is not known until the next subscribe call. The
        // second raise runs this again with an id that is already gone, so a repeated unsubscribe
        // has to be harmless.
        Events::ScoreAdded.unsubscribe(second);  // removed before its turn in this raise
    });
    second = Events::ScoreAdded.subscribe([&](int a) { calls.push_back(a * 100); });
    int third = Events::ScoreAdded.subscribe([&](int a) { calls.push_back(a * 10); });
    Events::ScoreAdded.raise(3);
    Events::ScoreAdded.raise(4);
    EXPECT_EQ(calls, (std::vector<int>{3, 30, 4, 40}));
    Events::ScoreAdded.unsubscribe(first);
    Events::ScoreAdded.unsubscribe(third);
    // The handlers capture locals of this test, so none may stay subscribed after it returns.
    EXPECT_EQ(Events::ScoreAdded.subscriberCount(), 0u);
    Events::ScoreAdded.raise(5);  // no subscriber: nothing happens
}

namespace {
struct PoolFixture : testing::Test {
    Runtime rt;
    SceneObject* protoRoot = rt.createTemplateObject("Label");
    Template proto{"templates/label.json", protoRoot};
    SceneObject* poolObj = rt.createStagedObject("Pools");
    PoolSystem* pool = nullptr;
    void SetUp() override {
        registerCoreTypes();
        PoolSystem::instance.reset();
        pool = poolObj->addComponent<PoolSystem>();
    }
    // Fills in the definitions while the object is still staged, then commits it. Tests spawn
    // straight after this call with no frame in between. All tags share the one template.
    void build(std::vector<std::pair<std::string, int>> defs) {
        for (auto& [tag, size] : defs) pool->pools.push_back({tag, Ref<Template>(&proto), size});
        rt.commitStaged(poolObj);
    }
};
}  // namespace

TEST_F(PoolFixture, HandsOutInRotationAndRunsDry) {
    build({{"moneyText", 3}});
    SceneObject* parent = rt.createObject("Parent");
    SceneObject* a = pool->SpawnFromPool("moneyText", parent);
    SceneObject* b = pool->SpawnFromPool("moneyText", parent);
    SceneObject* c = pool->SpawnFromPool("moneyText", nullptr);
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(a != b && b != c && a != c);
    EXPECT_EQ(a->parent(), parent);
    EXPECT_EQ(c->parent(), nullptr);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(pool->SpawnFromPool("moneyText", parent), nullptr);  // all in use
    // Copies in use stay in the tag's queue, which is why handing out three leaves its size at 3.
    EXPECT_EQ(pool->poolDictionary["moneyText"].size(), 3u);
    // Deactivating a copy is all it takes to give it back; the next request skips the two still in
    // use and finds it.
    b->setActive(false);
    EXPECT_EQ(pool->SpawnFromPool("moneyText", parent), b);
    EXPECT_EQ(pool->SpawnFromPool("other", parent), nullptr);
}

TEST_F(PoolFixture, RotationAndInactiveParentCountsAsFree) {
    build({{"fx", 2}});
    SceneObject* first = pool->SpawnFromPool("fx", nullptr);
    first->setActive(false);
    SceneObject* second = pool->SpawnFromPool("fx", nullptr);
    second->setActive(false);
    EXPECT_NE(first, second);
    EXPECT_EQ(pool->SpawnFromPool("fx", nullptr), first);  // least recently handed out
    SceneObject* holder = rt.createObject("Holder");
    SceneObject* s = pool->SpawnFromPool("fx", holder);
    EXPECT_EQ(s, second);
    holder->setActive(false);  // its own flag is still on, but it is not active in the hierarchy
    EXPECT_TRUE(s->activeSelf());
    EXPECT_TRUE(first->activeInHierarchy());  // still in use: skipped
    EXPECT_EQ(pool->SpawnFromPool("fx", nullptr), s);
}

TEST_F(PoolFixture, SizeZeroAndDuplicateTag) {
    // The order matters: "empty" and the first "a" come before the duplicate, and "b" comes after
    // it.
    build({{"empty", 0}, {"a", 1}, {"a", 2}, {"b", 1}});
    EXPECT_EQ(pool->SpawnFromPool("empty", nullptr), nullptr);
    EXPECT_NE(pool->SpawnFromPool("a", nullptr), nullptr);
    EXPECT_EQ(pool->SpawnFromPool("a", nullptr), nullptr);  // the duplicate built nothing
    EXPECT_EQ(pool->SpawnFromPool("b", nullptr), nullptr);  // building stopped at the duplicate
    EXPECT_EQ(PoolSystem::instance.get(), pool);
}

TEST(Events, RaisingAllocatesNothing) {
    int sum = 0;
    int id = Events::ScoreAdded.subscribe([&](int a) { sum += a; });
    // One raise before the count is taken keeps any first-use allocation out of the measurement.
    Events::ScoreAdded.raise(1);
    long before = sf::test::allocationCount();
    for (int i = 0; i < 100; ++i) Events::ScoreAdded.raise(1);
    EXPECT_EQ(sf::test::allocationCount() - before, 0);
    EXPECT_EQ(sum, 101);
    Events::ScoreAdded.unsubscribe(id);
}
