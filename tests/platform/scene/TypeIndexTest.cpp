// The runtime's index of active components by type, the scene order it is sorted by, and
// component lookups that read the type rather than cast.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/scene/Runtime.h"

namespace sf {
namespace {

struct Station : Component {};
struct WashStation : Station {};
struct Lamp : Component {};
// An interface beside Component, as game code uses them.
struct Sellable {
    virtual ~Sellable() = default;
    virtual int price() const = 0;
};
struct Toy : Component, Sellable {
    int price() const override { return 7; }
};

template <class T>
std::vector<T*> indexed(const Runtime& rt) {
    std::vector<T*> out;
    rt.activeComponentsOf<T>(out);
    std::sort(out.begin(), out.end());
    return out;
}
template <class T>
std::vector<T*> sorted(std::vector<T*> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST(TypeIndex, HoldsExactlyTheActiveEnabledComponentsOfAKindAndItsSubkinds) {
    Runtime rt;
    SceneObject* shop = rt.createObject("Shop");
    auto* plain = rt.createObject("Plain", shop)->addComponent<Station>();
    auto* washer = rt.createObject("Washer", shop)->addComponent<WashStation>();
    SceneObject* wing = rt.createObject("Wing");
    auto* far = rt.createObject("Far", wing)->addComponent<Station>();
    auto* lamp = shop->addComponent<Lamp>();
    rt.frame(1.0f / 60);

    EXPECT_EQ(indexed<Station>(rt), sorted<Station>({plain, washer, far}));
    EXPECT_EQ(indexed<WashStation>(rt), std::vector<WashStation*>{washer});
    EXPECT_EQ(indexed<Lamp>(rt), std::vector<Lamp*>{lamp});

    wing->setActive(false);  // the whole branch leaves
    washer->setEnabled(false);
    EXPECT_EQ(indexed<Station>(rt), std::vector<Station*>{plain});
    wing->setActive(true);
    washer->setEnabled(true);
    EXPECT_EQ(indexed<Station>(rt), sorted<Station>({plain, washer, far}));

    rt.destroy(plain);  // a component leaves at once
    EXPECT_EQ(indexed<Station>(rt), sorted<Station>({washer, far}));
    rt.destroy(wing);   // an object at the end of the frame, as it leaves the scene
    rt.frame(1.0f / 60);
    EXPECT_EQ(indexed<Station>(rt), std::vector<Station*>{washer});

    // Components of templates and of staged trees are not in the scene.
    SceneObject* staged = rt.createStagedObject("Staged");
    auto* waiting = staged->addComponent<Station>();
    rt.createTemplateObject("Template")->addComponent<Station>();
    EXPECT_EQ(indexed<Station>(rt), std::vector<Station*>{washer});
    rt.commitStaged(staged);
    EXPECT_EQ(indexed<Station>(rt), sorted<Station>({washer, waiting}));
}

TEST(TypeIndex, LookupsByKindFindSubkindsAndInterfaces) {
    Runtime rt;
    SceneObject* o = rt.createObject("Shelf");
    auto* lamp = o->addComponent<Lamp>();
    auto* washer = o->addComponent<WashStation>();
    auto* toy = o->addComponent<Toy>();
    EXPECT_EQ(o->getComponent<Lamp>(), lamp);
    EXPECT_EQ(o->getComponent<Station>(), washer);
    ASSERT_EQ(o->getComponent<Sellable>(), static_cast<Sellable*>(toy));
    EXPECT_EQ(o->getComponent<Sellable>()->price(), 7);
    EXPECT_EQ(rt.createObject("Bare")->getComponent<Sellable>(), nullptr);
    std::vector<Sellable*> sellables;
    rt.activeComponentsOf<Sellable>(sellables);
    EXPECT_EQ(sellables, std::vector<Sellable*>{toy});
    rt.destroy(washer);  // being destroyed: no longer found
    EXPECT_EQ(o->getComponent<Station>(), nullptr);
}

TEST(TypeIndex, SceneOrderIsTheOrderTheSceneWalkMeetsObjectsIn) {
    Runtime rt;
    SceneObject* a = rt.createObject("A");
    SceneObject* b = rt.createObject("B");
    SceneObject* a1 = rt.createObject("A1", a);
    SceneObject* a2 = rt.createObject("A2", a);
    SceneObject* a21 = rt.createObject("A21", a2);
    SceneObject* b1 = rt.createObject("B1", b);
    SceneObject* c = rt.createObject("C");
    // Moved about after creation: order follows the tree, not creation.
    a1->setSiblingIndex(1);
    b1->setParent(a21);
    c->setSiblingIndex(0);
    std::vector<SceneObject*> walk;
    rt.forEachObject([&](SceneObject& o) { walk.push_back(&o); });
    std::vector<SceneObject*> ordered{b1, a21, a, c, b, a1, a2};
    std::sort(ordered.begin(), ordered.end(),
              [&](SceneObject* x, SceneObject* y) { return rt.inSceneOrder(*x, *y); });
    EXPECT_EQ(ordered, walk);
    EXPECT_FALSE(rt.inSceneOrder(*a, *a));
}

}  // namespace
}  // namespace sf
