// World and local poses through parent chains, re-parenting and sibling order.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/scene/SceneTestSupport.h"
#include "tests/support/MathExpect.h"

namespace sf::scenetest {
namespace {

constexpr float kTol = 1e-4f;

using sf::test::expectNear;

// Same rotation (q and -q are one rotation).
void expectSameRotation(Quat a, Quat b) { EXPECT_NEAR(std::fabs(dot(a, b)), 1.0f, kTol); }

class Transforms : public SceneTest {
protected:
    // parent at (1,2,3), yaw 90, scale 2; child at local (1,0,0), pitch 90; grandchild at
    // local (0,0,1) scale (1,3,1).
    void build() {
        parent = rt.createObject("p");
        parent->setLocalPosition({1, 2, 3});
        parent->setLocalEulerAngles({0, 90, 0});
        parent->setLocalScale({2, 2, 2});
        child = rt.createObject("c", parent);
        child->setLocalPosition({1, 0, 0});
        child->setLocalEulerAngles({90, 0, 0});
        grandchild = rt.createObject("g", child);
        grandchild->setLocalPosition({0, 0, 1});
        grandchild->setLocalScale({1, 3, 1});
    }
    SceneObject* parent = nullptr;
    SceneObject* child = nullptr;
    SceneObject* grandchild = nullptr;
};

TEST_F(Transforms, WorldPoseComposesTheParentChain) {
    build();
    // Yaw 90 turns +x onto -z; the parent's scale doubles the offset.
    expectNear(child->position(), {1, 2, 1});
    // The child's pitch of 90 turns its forward (+z) down (-y); scaled by 2.
    expectNear(grandchild->position(), {1, 0, 1});
    expectNear(grandchild->forward(), {0, -1, 0});
    expectNear(child->right(), {0, 0, -1});
    expectSameRotation(grandchild->rotation(), Quat::euler({0, 90, 0}) * Quat::euler({90, 0, 0}));
    expectNear(grandchild->lossyScale(), {2, 6, 2});
    expectNear(grandchild->transformPoint({0, 1, 0}), grandchild->position() + grandchild->up() * 6.0f);
    expectNear(grandchild->inverseTransformPoint(grandchild->transformPoint({0.5f, -2, 3})), {0.5f, -2, 3});

    // Setting world values writes the matching local ones.
    grandchild->setPosition({4, 5, 6});
    expectNear(grandchild->position(), {4, 5, 6});
    expectNear(child->transformPoint(grandchild->localPosition()), {4, 5, 6});
    grandchild->setRotation(Quat::euler({10, 20, 30}));
    expectSameRotation(grandchild->rotation(), Quat::euler({10, 20, 30}));
    expectSameRotation(child->rotation() * grandchild->localRotation(), Quat::euler({10, 20, 30}));
    grandchild->setEulerAngles({0, 45, 0});
    expectNear(grandchild->forward(), Vec3{1, 0, 1}.normalized());

    grandchild->lookAt(grandchild->position() + Vec3{0, 0, -5});
    expectNear(grandchild->forward(), {0, 0, -1});
    expectNear(grandchild->up(), {0, 1, 0});
}

TEST_F(Transforms, SetParentKeepsTheWorldPoseOrTheLocalPose) {
    build();
    SceneObject* other = rt.createObject("other");
    other->setLocalPosition({-3, 0, 0});
    other->setLocalEulerAngles({0, 0, 90});
    other->setLocalScale({0.5f, 0.5f, 0.5f});

    const Vec3 wp = grandchild->position();
    const Quat wr = grandchild->rotation();
    const Vec3 ws = grandchild->lossyScale();
    grandchild->setParent(other);  // keeps the world pose
    EXPECT_EQ(grandchild->parent(), other);
    expectNear(grandchild->position(), wp);
    expectSameRotation(grandchild->rotation(), wr);
    expectNear(grandchild->lossyScale(), ws);

    const Vec3 lp = child->localPosition();
    const Quat lr = child->localRotation();
    child->setParent(other, false);  // keeps the local pose
    expectNear(child->localPosition(), lp);
    expectSameRotation(child->localRotation(), lr);
    expectNear(child->position(), other->transformPoint(lp));

    child->setParent(nullptr);  // to the root, world pose kept
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(rt.roots().back(), child);
    expectNear(child->position(), other->transformPoint(lp));

    // No cycles: a parent cannot go under its own descendant.
    other->setParent(grandchild);
    EXPECT_EQ(other->parent(), nullptr);
    EXPECT_TRUE(grandchild->isChildOf(other));
}

// The matrix of an object from its chain's local poses, worked out afresh every time.
Mat4 freshProduct(const SceneObject& o) {
    Mat4 m = Mat4::trs(o.localPosition(), o.localRotation(), o.localScale());
    for (const SceneObject* p = o.parent(); p; p = p->parent())
        m = Mat4::trs(p->localPosition(), p->localRotation(), p->localScale()) * m;
    return m;
}

bool sameBits(const Mat4& a, const Mat4& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }
bool sameBits(Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// World matrices are remembered between calls; whatever changes up a chain, every object in
// it must give what a fresh product gives, bit for bit, also for a chain too deep to remember.
TEST_F(Transforms, RememberedWorldMatricesFollowEveryChangeUpTheChain) {
    std::vector<SceneObject*> chain;  // chain[0] the root, each the parent of the next
    for (int i = 0; i < 11; ++i) {
        SceneObject* o = rt.createObject("n" + std::to_string(i), i ? chain.back() : nullptr);
        o->setLocalPosition({0.5f * float(i), 1, -0.25f});
        o->setLocalEulerAngles({3.0f * float(i), 10, 0});
        chain.push_back(o);
    }
    SceneObject* side = rt.createObject("side");
    side->setLocalPosition({7, 0, 1});
    struct Edit {
        const char* what;
        void (*apply)(std::vector<SceneObject*>& c, SceneObject& side);
    };
    const Edit edits[] = {
        {"nothing", [](std::vector<SceneObject*>&, SceneObject&) {}},
        {"root moved", [](std::vector<SceneObject*>& c, SceneObject&) { c[0]->setLocalPosition({1, 2, 3}); }},
        {"root scaled", [](std::vector<SceneObject*>& c, SceneObject&) { c[0]->setLocalScale({2, 1, 0.5f}); }},
        {"middle turned", [](std::vector<SceneObject*>& c, SceneObject&) { c[4]->setLocalEulerAngles({0, 33, 5}); }},
        {"deep one turned", [](std::vector<SceneObject*>& c, SceneObject&) { c[9]->setRotation(Quat::euler({1, 2, 3})); }},
        {"leaf moved in world", [](std::vector<SceneObject*>& c, SceneObject&) { c[10]->setPosition({4, 4, 4}); }},
        {"set to the same pose", [](std::vector<SceneObject*>& c, SceneObject&) { c[2]->setLocalPosition(c[2]->localPosition()); }},
        {"middle to the side, world kept", [](std::vector<SceneObject*>& c, SceneObject& s) { c[3]->setParent(&s); }},
        {"side moved", [](std::vector<SceneObject*>&, SceneObject& s) { s.setLocalPosition({-2, 0, 9}); }},
        {"back, local kept", [](std::vector<SceneObject*>& c, SceneObject&) { c[3]->setParent(c[2], false); }},
        {"middle to the root", [](std::vector<SceneObject*>& c, SceneObject&) { c[5]->setParent(nullptr); }},
        {"old chain moved", [](std::vector<SceneObject*>& c, SceneObject&) { c[1]->setLocalPosition({0, -1, 0}); }},
        {"back under the old chain", [](std::vector<SceneObject*>& c, SceneObject&) { c[5]->setParent(c[4], false); }},
    };
    auto all = [&] {
        std::vector<SceneObject*> v = chain;
        v.push_back(side);
        return v;
    };
    for (SceneObject* o : all()) (void)o->localToWorld();  // remembered before the first edit
    for (const Edit& e : edits) {
        e.apply(chain, *side);
        for (int pass = 0; pass < 2; ++pass)  // worked out, then remembered
            for (SceneObject* o : all()) {
                EXPECT_TRUE(sameBits(o->localToWorld(), freshProduct(*o))) << e.what << ": " << o->name();
                Vec3 fresh = o->parent() ? freshProduct(*o->parent()).transformPoint(o->localPosition()) : o->localPosition();
                EXPECT_TRUE(sameBits(o->position(), fresh)) << e.what << ": " << o->name();
            }
    }
}

TEST_F(Transforms, SiblingIndexOrdersChildrenAndRoots) {
    SceneObject* p = rt.createObject("p");
    SceneObject* a = rt.createObject("a", p);
    SceneObject* b = rt.createObject("b", p);
    SceneObject* c = rt.createObject("c", p);
    EXPECT_EQ(a->siblingIndex(), 0);
    EXPECT_EQ(c->siblingIndex(), 2);
    c->setSiblingIndex(0);
    EXPECT_EQ(p->children().toVector(), (std::vector<SceneObject*>{c, a, b}));
    a->setSiblingIndex(99);  // clamped to the end
    EXPECT_EQ(p->children().toVector(), (std::vector<SceneObject*>{c, b, a}));
    b->setSiblingIndex(-5);
    EXPECT_EQ(p->children().toVector(), (std::vector<SceneObject*>{b, c, a}));
    EXPECT_EQ(p->child(1), c);
    EXPECT_EQ(p->child(3), nullptr);
    EXPECT_EQ(p->find("c"), c);
    EXPECT_EQ(rt.findByPath("p/a"), a);
    EXPECT_EQ(a->path(), "p/a");

    SceneObject* q = rt.createObject("q");
    EXPECT_EQ(q->siblingIndex(), 1);
    q->setSiblingIndex(0);
    EXPECT_EQ(rt.roots().front(), q);
    EXPECT_EQ(p->siblingIndex(), 1);
}

}  // namespace
}  // namespace sf::scenetest
