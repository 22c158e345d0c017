// World and local poses through parent chains, re-parenting and sibling order.
#include <cmath>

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
