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

}  // namespace
}  // namespace sf::scenetest
