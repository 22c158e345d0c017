// Cloning object trees: links inside the tree follow the clone, links outside stay.
#include "platform/scene/Template.h"
#include "tests/platform/scene/SceneTestSupport.h"

namespace sf::scenetest {
namespace {

// Declared early because LinkSlot holds references to Linker, while Linker holds LinkSlot by value
// and so needs its full definition first.
struct Linker;

// A plain record inside a component, with links of its own.
struct LinkSlot {
    Ref<SceneObject> target;
    std::vector<Ref<Linker>> links;
    int weight = 0;
    // Cloning finds the references inside this record through these entries, both when it is a
    // single field and when it sits in a vector.
    static void describe(TypeBuilder<LinkSlot>& b) {
        b.field<&LinkSlot::target>("target");
        b.field<&LinkSlot::links>("links");
        b.field<&LinkSlot::weight>("weight");
    }
};

// Holds a link in every form the tests cover: to an object, to a component by its own type and by
// the base type, in a vector, in a nested record, in a vector of records, and as the target of an
// event call.
struct Linker : Component {
    Ref<SceneObject> object;
    Ref<Linker> peer;
    // Typed as the base class though it points at a Linker, so remapping cannot rely on the
    // declared type alone.
    Ref<Component> anyPeer;
    std::vector<Ref<SceneObject>> objects;
    LinkSlot slot;
    std::vector<LinkSlot> slots;
    EventList events;
    int number = 0;
    std::string text;
    int pokes = 0;  // not described: a clone starts from the default
    void poke() { ++pokes; }
    // A described field is carried over to the clone; one left out, like pokes, keeps its default
    // there. The operation's name is what buildTree looks up to make event calls.
    static void describe(TypeBuilder<Linker>& b) {
        b.field<&Linker::object>("object");
        b.field<&Linker::peer>("peer");
        b.field<&Linker::anyPeer>("anyPeer");
        b.field<&Linker::objects>("objects");
        b.field<&Linker::slot>("slot");
        b.field<&Linker::slots>("slots");
        b.field<&Linker::events>("events");
        b.field<&Linker::number>("number");
        b.field<&Linker::text>("text");
        b.operation<&Linker::poke>("Poke");
    }
};

// The target is held as a plain Object, so one call list can aim at components and scene objects
// alike. The empty default argument suits operations that take none.
EventCall callOn(Object* target, const OperationInfo* op, Value arg = {}) {
    EventCall c;
    c.target = Ref<Object>(target);
    c.operation = op;
    c.argument = std::move(arg);
    return c;
}

class Cloning : public SceneTest {
protected:
    // root (Linker, Recorder) with child "arm" (Linker, disabled Inert, own flag off) and
    // grandchild "hand" (Linker); every link kind points into the tree and out of it.
    SceneObject* buildTree(bool asTemplate) {
        // Templates and live trees go through the same building steps, so expectRemapped can hold
        // clones of both to the same values.
        auto make = [&](const char* name, SceneObject* parent) {
            return asTemplate ? rt.createTemplateObject(name, parent) : rt.createObject(name, parent);
        };
        root = make("root", nullptr);
        arm = make("arm", root);
        hand = make("hand", arm);
        rootLinker = root->addComponent<Linker>();
        record(root, "rec");
        armLinker = arm->addComponent<Linker>();
        arm->addComponent<Inert>()->setEnabled(false);
        handLinker = hand->addComponent<Linker>();
        // Switching arm off also makes hand inactive in the hierarchy, so the links have to be
        // remapped in inactive branches too.
        arm->setActive(false);
        root->setTag("Crate");
        arm->setLocalPosition({1, 2, 3});
        arm->setLocalEulerAngles({0, 90, 0});
        hand->setLocalScale({2, 2, 2});

        rootLinker->object = arm;
        rootLinker->peer = handLinker;
        rootLinker->anyPeer = Ref<Component>(armLinker);
        // One list mixes an inner link, an outer link and a link to the root itself; the last must
        // become the clone's root, and the order must stay.
        rootLinker->objects = {Ref<SceneObject>(hand), Ref<SceneObject>(outside), Ref<SceneObject>(root)};
        rootLinker->slot.target = hand;
        rootLinker->slot.links = {Ref<Linker>(armLinker), Ref<Linker>(outsideLinker)};
        rootLinker->slot.weight = 7;
        // The first slot stays at its defaults, so cloning also meets a record with empty links.
        rootLinker->slots.resize(2);
        rootLinker->slots[1].target = outside;
        rootLinker->slots[1].links = {Ref<Linker>(rootLinker)};
        const OperationInfo* poke = typeOf<Linker>().operation("Poke");
        // Taken by position, so the operation that sets the active flag has to stay first in
        // sceneObjectOperations().
        const OperationInfo* setActive = &sceneObjectOperations()[0];
        // One call goes to a component inside the tree, one to a component outside, and one to an
        // inner scene object with an argument. Invoking the list on a clone therefore switches
        // that clone's arm on.
        rootLinker->events.calls = {callOn(handLinker, poke), callOn(outsideLinker, poke),
                                    callOn(arm, setActive, Value(true))};
        rootLinker->number = 42;
        rootLinker->text = "crate";
        // Set away from the default so that a clone wrongly copying it would show 5 instead of 0.
        rootLinker->pokes = 5;
        handLinker->peer = outsideLinker;  // out of the tree
        // A link up to an ancestor, where the root's links point down.
        handLinker->object = root;
        return root;
    }
    void SetUp() override {
        // Has to exist before buildTree runs, because the tree stores links to it.
        outside = rt.createObject("outside");
        outsideLinker = outside->addComponent<Linker>();
    }
    // The clone's counterparts.
    static SceneObject* armOf(SceneObject* r) { return r->find("arm"); }
    static SceneObject* handOf(SceneObject* r) { return r->find("arm/hand"); }

    // Compares a clone with the values set in buildTree, which must have run first. Call it before
    // invoking the clone's events: that would raise pokes and switch arm on, and the checks here
    // would fail. A fatal failure leaves only this helper, so the calling test goes on.
    void expectRemapped(SceneObject* c) {
        ASSERT_NE(c, nullptr);
        ASSERT_NE(armOf(c), nullptr);
        ASSERT_NE(handOf(c), nullptr);
        auto* cl = c->getComponent<Linker>();
        auto* ca = armOf(c)->getComponent<Linker>();
        auto* ch = handOf(c)->getComponent<Linker>();
        ASSERT_TRUE(cl && ca && ch);
        EXPECT_NE(cl, rootLinker);
        EXPECT_EQ(cl->object.get(), armOf(c));
        EXPECT_EQ(cl->peer.get(), ch);
        EXPECT_EQ(cl->anyPeer.get(), ca);
        ASSERT_EQ(cl->objects.size(), 3u);
        EXPECT_EQ(cl->objects[0].get(), handOf(c));
        EXPECT_EQ(cl->objects[1].get(), outside);  // outside the tree: unchanged
        EXPECT_EQ(cl->objects[2].get(), c);
        EXPECT_EQ(cl->slot.target.get(), handOf(c));
        ASSERT_EQ(cl->slot.links.size(), 2u);
        EXPECT_EQ(cl->slot.links[0].get(), ca);
        EXPECT_EQ(cl->slot.links[1].get(), outsideLinker);
        EXPECT_EQ(cl->slot.weight, 7);
        ASSERT_EQ(cl->slots.size(), 2u);
        EXPECT_EQ(cl->slots[1].target.get(), outside);
        ASSERT_EQ(cl->slots[1].links.size(), 1u);
        EXPECT_EQ(cl->slots[1].links[0].get(), cl);
        ASSERT_EQ(cl->events.calls.size(), 3u);
        // The call stores an Object reference, so the component pointer is cast up to the same
        // type for comparing.
        EXPECT_EQ(cl->events.calls[0].target.get(), static_cast<Object*>(ch));
        EXPECT_EQ(cl->events.calls[1].target.get(), static_cast<Object*>(outsideLinker));
        EXPECT_EQ(cl->events.calls[2].target.get(), static_cast<Object*>(armOf(c)));
        EXPECT_EQ(cl->number, 42);
        EXPECT_EQ(cl->text, "crate");
        EXPECT_EQ(cl->pokes, 0);
        EXPECT_EQ(ch->peer.get(), outsideLinker);
        EXPECT_EQ(ch->object.get(), c);
        // Names, tags, poses, own flags and enabled flags come along.
        EXPECT_EQ(c->tag(), "Crate");
        EXPECT_FALSE(armOf(c)->activeSelf());
        EXPECT_EQ(armOf(c)->localPosition(), (Vec3{1, 2, 3}));
        // A quaternion and its negative are the same rotation, so the absolute dot product is
        // compared with 1.
        EXPECT_NEAR(std::fabs(dot(armOf(c)->localRotation(), Quat::euler({0, 90, 0}))), 1.0f, 1e-5f);
        EXPECT_EQ(handOf(c)->localScale(), (Vec3{2, 2, 2}));
        ASSERT_NE(armOf(c)->getComponent<Inert>(), nullptr);
        EXPECT_FALSE(armOf(c)->getComponent<Inert>()->enabled());
    }

    // Plain pointers to the originals and the outside object; clones are judged by whether their
    // links equal these or differ from them.
    SceneObject* outside = nullptr;
    Linker* outsideLinker = nullptr;
    SceneObject *root = nullptr, *arm = nullptr, *hand = nullptr;
    Linker *rootLinker = nullptr, *armLinker = nullptr, *handLinker = nullptr;
};

TEST_F(Cloning, InstantiatingATemplateRemapsInnerLinksAndKeepsOuterOnes) {
    Template t("crate.template", buildTree(true));
    EXPECT_TRUE(log.lines.empty());  // template components are never created

    SceneObject* c = rt.instantiate(t);
    expectRemapped(c);
    EXPECT_FALSE(c->isTemplate());
    EXPECT_TRUE(c->activeInHierarchy());
    // Without a parent the clone joins the scene as the last root.
    EXPECT_EQ(rt.roots().back(), c);
    // Both hooks have already run when instantiate returns, before any frame.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"rec.created@0", "rec.activated@0"}));
    // The template is untouched and stays out of the scene.
    EXPECT_FALSE(root->activeInHierarchy());
    EXPECT_TRUE(root->isTemplate());
    EXPECT_EQ(rootLinker->object.get(), arm);
    EXPECT_EQ(std::count(rt.roots().begin(), rt.roots().end(), root), 0);

    // The clone's event list reaches the clone's components and the outside one.
    c->getComponent<Linker>()->events.invoke();
    // The first call followed the clone to its own hand, so the original's count stays 0, while
    // the outside Linker is shared and really was poked. The third call switched on the clone's
    // arm but not the template's.
    EXPECT_EQ(handOf(c)->getComponent<Linker>()->pokes, 1);
    EXPECT_EQ(handLinker->pokes, 0);
    EXPECT_EQ(outsideLinker->pokes, 1);
    EXPECT_TRUE(armOf(c)->activeInHierarchy());
    EXPECT_FALSE(arm->activeSelf());

    frames(1);  // only the clone's Recorder runs
    // The first-frame hook and the normal frame hook both run in frame 1, in that order.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"rec.created@0", "rec.activated@0", "rec.firstFrame@1",
                                                   "rec.frame@1"}));

    // A second clone is independent of the first.
    SceneObject* d = rt.instantiate(t, {5, 0, 0}, Quat::euler({0, 180, 0}));
    // The first clone has been changed by its events by now, so passing here also shows that the
    // second was made from the template's state.
    expectRemapped(d);
    EXPECT_EQ(d->position(), (Vec3{5, 0, 0}));
    EXPECT_NE(d->getComponent<Linker>()->peer.get(), c->getComponent<Linker>()->peer.get());
}

TEST_F(Cloning, InstantiateUnderAParentPlacesBeforeCreation) {
    Template t("crate.template", buildTree(true));
    SceneObject* shelf = rt.createObject("shelf");
    shelf->setLocalPosition({0, 10, 0});
    // A start value that no correct placement gives, so a hook that never ran would fail the check
    // below.
    Vec3 seenAtCreation{-1, -1, -1};
    // Taken by the clone's Recorder when it is constructed.
    gNextReaction = [&](Recorder& self, const char* hook) {
        // Reads the world position inside the creation hook, which has the final value only if
        // parent and pose were set before the components were created.
        if (std::string_view(hook) == "created") seenAtCreation = self.object().position();
    };
    SceneObject* c = rt.instantiate(t, {1, 12, 3}, Quat::identity(), shelf);
    EXPECT_EQ(c->parent(), shelf);
    // The position passed in is in world space. The shelf stands at height 10, so 12 becomes a
    // local height of 2.
    EXPECT_EQ(c->localPosition(), (Vec3{1, 2, 3}));
    EXPECT_EQ(seenAtCreation, (Vec3{1, 12, 3}));
    expectRemapped(c);
}

TEST_F(Cloning, CloneOfALiveTreeRemapsTheSameWay) {
    SceneObject* live = buildTree(false);
    SceneObject* inactive = rt.cloneTree(*live, nullptr, false);
    // The links are already in place although the clone is neither active nor among the roots.
    expectRemapped(inactive);
    EXPECT_FALSE(inactive->activeInHierarchy());
    EXPECT_EQ(std::count(rt.roots().begin(), rt.roots().end(), inactive), 0);
    SceneObject* active = rt.cloneTree(*live, outside, true);
    expectRemapped(active);
    EXPECT_EQ(active->parent(), outside);
    EXPECT_TRUE(active->activeInHierarchy());
    // The inactive clone adds nothing to this count: its Recorder has not had its creation hook
    // run.
    EXPECT_EQ(log.count("rec", "created"), 2);  // the original and the active clone

    // Not activated by the call, but under an active parent its flag follows the parent.
    SceneObject* underParent = rt.cloneTree(*live, outside, false);
    EXPECT_TRUE(underParent->activeInHierarchy());
    // The third entry comes from this clone; the one without a parent still has none.
    EXPECT_EQ(log.count("rec", "created"), 3);
}

}  // namespace
}  // namespace sf::scenetest
