// Generation-checked links to objects and components.
#include "tests/platform/scene/SceneTestSupport.h"

namespace sf::scenetest {
namespace {

class Refs : public SceneTest {};

TEST_F(Refs, EmptyOnceTheTargetIsDestroyed) {
    SceneObject* o = rt.createObject("o");
    Ref<SceneObject> obj = o;
    Ref<Inert> inert = o->addComponent<Inert>();
    Ref<Recorder> rec = record(o, "r");
    SceneObject* other = rt.createObject("other");
    Ref<Inert> lone = other->addComponent<Inert>();
    EXPECT_TRUE(obj && inert && rec && lone);
    EXPECT_EQ(obj.get(), o);

    rt.destroy(lone.get());  // the component alone
    EXPECT_TRUE(lone.alive());  // until the end of the frame
    rt.destroy(o);
    frames(1);
    EXPECT_FALSE(lone);
    EXPECT_EQ(lone.get(), nullptr);
    EXPECT_FALSE(obj.alive());
    EXPECT_FALSE(inert.alive());  // gone with their object
    EXPECT_FALSE(rec.alive());
    EXPECT_TRUE(obj == nullptr);
    EXPECT_FALSE(Ref<SceneObject>().alive());
}

TEST_F(Refs, AStaleRefStaysEmptyAfterItsSlotIsReused) {
    SceneObject* o = rt.createObject("old");
    Ref<SceneObject> old = o;
    rt.destroyImmediate(o);
    SceneObject* fresh = rt.createObject("fresh");  // takes the freed slot
    ASSERT_EQ(fresh->handleIndex(), old.index());
    EXPECT_FALSE(old.alive());
    EXPECT_EQ(old.get(), nullptr);
    Ref<SceneObject> now = fresh;
    EXPECT_TRUE(now.alive());
    EXPECT_FALSE(now == old);
    EXPECT_EQ(Ref<SceneObject>::fromId(now.id()).get(), fresh);
    EXPECT_EQ(Ref<SceneObject>::fromId(old.id()).get(), nullptr);
}

TEST_F(Refs, ComponentSubtypesConvertUpAndCastDown) {
    SceneObject* o = rt.createObject("o");
    Recorder* r = record(o, "r");
    Ref<Recorder> typed = r;
    Ref<Component> base = typed;  // up: implicit
    EXPECT_EQ(base.get(), static_cast<Component*>(r));
    EXPECT_EQ(base.as<Recorder>(), typed);
    EXPECT_EQ(base.as<Recorder>()->label, "r");
    EXPECT_FALSE(base.as<Inert>().alive());  // not an Inert
    rt.destroyImmediate(o);
    EXPECT_FALSE(base.as<Recorder>().alive());
}

TEST_F(Refs, UsingAnEmptyOrDeadRefIsReportedToTheAssertHandler) {
    ScopedThrowingAsserts asserts;
    SceneObject* o = rt.createObject("o");
    Ref<SceneObject> obj = o;
    Ref<Inert> comp = o->addComponent<Inert>();
    EXPECT_NO_THROW((void)obj->name());
    rt.destroyImmediate(o);
    EXPECT_THROW((void)obj->name(), AssertFailure);
    EXPECT_THROW((void)comp->value, AssertFailure);
    EXPECT_THROW((void)(*comp).value, AssertFailure);
    EXPECT_THROW((void)Ref<SceneObject>()->name(), AssertFailure);
}

// Each runtime keeps its objects in a handle space of its own; a Ref names its space, so the
// same slot and generation in another runtime is another Ref.
TEST(RefSpaces, ARefReachesOnlyTheRuntimeThatMintedIt) {
    Runtime a, b;
    SceneObject* inA = a.createObject("a");
    SceneObject* inB = b.createObject("b");
    Ref<SceneObject> refA = inA, refB = inB;
    ASSERT_EQ(refA.index() & detail::kHandleSlotMask, refB.index() & detail::kHandleSlotMask);
    ASSERT_EQ(refA.generation(), refB.generation());
    EXPECT_NE(refA, refB);
    EXPECT_EQ(refA.get(), inA);
    EXPECT_EQ(refB.get(), inB);
    // Components made by one runtime's objects, and clones, are that runtime's too.
    Ref<Inert> compB = inB->addComponent<Inert>();
    EXPECT_EQ(compB.index() >> detail::kHandleSlotBits, b.handles().number());
    EXPECT_EQ(Ref<SceneObject>(b.cloneTree(*inA, nullptr, true)).index() >> detail::kHandleSlotBits,
              b.handles().number());
}

// Spaces are handed out round the directory: claims (held in `held`) until `number` comes back.
std::unique_ptr<HandleSpace> claimNumber(uint32_t number, std::vector<std::unique_ptr<HandleSpace>>& held) {
    for (uint32_t i = 0; i < detail::kHandleSpaces; ++i) {
        auto s = std::make_unique<HandleSpace>();
        if (s->number() == number) return s;
        held.push_back(std::move(s));
    }
    return nullptr;
}

// A space number comes back once its runtime is gone; the Refs of the old runtime must stay
// empty however the next owner fills the same slots.
TEST(RefSpaces, RefsOfADeadRuntimeStayEmptyWhenItsSpaceIsUsedAgain) {
    auto old = std::make_unique<Runtime>();
    const uint32_t number = old->handles().number();
    std::vector<Ref<SceneObject>> stale;
    for (int i = 0; i < 8; ++i) {
        SceneObject* o = old->createObject("old");
        if (i % 2) old->destroyImmediate(o);  // some slots one generation on
        else stale.push_back(o);
    }
    Ref<Inert> staleComponent = old->createObject("c")->addComponent<Inert>();
    old.reset();
    std::vector<std::unique_ptr<HandleSpace>> held;
    auto again = claimNumber(number, held);
    ASSERT_TRUE(again);
    std::vector<std::unique_ptr<Inert>> fresh;
    {
        HandleSpace::Scope scope(*again);
        for (int i = 0; i < 16; ++i) fresh.push_back(std::make_unique<Inert>());
    }
    ASSERT_EQ(fresh[0]->handleIndex(), stale[0].index());  // the very slot, used again
    for (const Ref<SceneObject>& r : stale) EXPECT_EQ(r.get(), nullptr);
    EXPECT_EQ(staleComponent.get(), nullptr);
    for (auto& f : fresh) EXPECT_EQ(Ref<Inert>(f.get()).get(), f.get());
}

// An object that outlives the owner of its space (an asset held past its library) reads as
// empty and leaves without touching the objects of the space's next owner.
TEST(RefSpaces, AnObjectOutlivingItsSpaceLeavesQuietly) {
    auto space = std::make_unique<HandleSpace>();
    const uint32_t number = space->number();
    std::unique_ptr<Inert> outliving;
    {
        HandleSpace::Scope scope(*space);
        outliving = std::make_unique<Inert>();
    }
    Ref<Inert> ref = outliving.get();
    EXPECT_EQ(ref.get(), outliving.get());
    space.reset();
    EXPECT_EQ(ref.get(), nullptr);
    std::vector<std::unique_ptr<HandleSpace>> held;
    auto next = claimNumber(number, held);
    ASSERT_TRUE(next);
    HandleSpace::Scope scope(*next);
    Inert kept;
    ASSERT_EQ(kept.handleIndex(), outliving->handleIndex());
    outliving.reset();
    EXPECT_EQ(Ref<Inert>(&kept).get(), &kept);
    EXPECT_EQ(next->liveCount(), 1u);
}

}  // namespace
}  // namespace sf::scenetest
