/*
 * Checks what a Runtime's scene hands to the window: the mesh draw list, the camera and the mute
 * decision. SceneView::collect(rt) fills the list that meshes() returns, so a change to a renderer
 * or object is looked for after another collect. SceneView::camera(rt, &found) reads the scene
 * directly and reports through found whether a camera component supplied the result. Tests that
 * add a MeshRenderer call registerMeshTypes() first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/scene/Runtime.h"
#include "platform/view/AudioOutput.h"
#include "platform/mesh/MeshRenderer.h"
#include "platform/view/SceneView.h"
#include "platform/mesh/MeshTypes.h"

#include "platform/camera/AudioListener.h"
#include "platform/camera/Camera.h"

namespace sf {
namespace {

// Compares addresses and does not dereference m, so it can still be asked about a renderer whose
// object has been destroyed.
bool drawn(const SceneView& v, const MeshRenderer* m) {
    const auto& list = v.meshes();
    return std::any_of(list.begin(), list.end(), [&](const MeshDraw& d) { return d.source == m; });
}

TEST(SceneView, DrawsOnlyActiveEnabledRenderersOfItsRuntime) {
    registerMeshTypes();
    Runtime rt;
    auto* shown = rt.createObject("Shown")->addComponent<MeshRenderer>();
    auto* disabled = rt.createObject("Disabled")->addComponent<MeshRenderer>();
    disabled->setEnabled(false);
    SceneObject* parent = rt.createObject("Parent");
    auto* underInactive = rt.createObject("Child", parent)->addComponent<MeshRenderer>();
    // Only the parent is switched off. The child's own flag is untouched, so its absence below has
    // to come from the inactive ancestor.
    parent->setActive(false);
    SceneObject* doomed = rt.createObject("Doomed");
    auto* destroyed = doomed->addComponent<MeshRenderer>();
    SceneObject* templ = rt.createTemplateObject("Template");
    auto* inTemplate = templ->addComponent<MeshRenderer>();
    Runtime other;
    auto* elsewhere = other.createObject("Elsewhere")->addComponent<MeshRenderer>();

    SceneView view;
    view.collect(rt);
    EXPECT_TRUE(drawn(view, shown));
    EXPECT_FALSE(drawn(view, disabled));
    EXPECT_FALSE(drawn(view, underInactive));
    EXPECT_FALSE(drawn(view, inTemplate));
    EXPECT_FALSE(drawn(view, elsewhere));
    // Present before destroy(), so its absence afterwards is due to the destruction and not to the
    // setup.
    EXPECT_TRUE(drawn(view, destroyed));

    rt.destroy(doomed);
    view.collect(rt);
    EXPECT_FALSE(drawn(view, destroyed));  // already pending in the frame it was destroyed
    rt.frame(1.0f / 60);
    view.collect(rt);
    // Only "Shown" is left: one renderer is disabled, one sits under an inactive parent, one is
    // destroyed, and the template and the other runtime add nothing.
    EXPECT_EQ(view.meshes().size(), 1u);

    // Re-enabling and re-activating brings them back.
    disabled->setEnabled(true);
    parent->setActive(true);
    view.collect(rt);
    EXPECT_TRUE(drawn(view, disabled));
    EXPECT_TRUE(drawn(view, underInactive));
    // "Shown", "Disabled" and "Child" make three.
    EXPECT_EQ(view.meshes().size(), 3u);
}

TEST(SceneView, MeshTakesObjectPoseTimesOffsetAndSize) {
    registerMeshTypes();
    Runtime rt;
    SceneObject* o = rt.createObject("Shelf");
    o->setPosition({2, 0, 3});
    o->setEulerAngles({0, 90, 0});
    o->setLocalScale({2, 2, 2});
    auto* m = o->addComponent<MeshRenderer>();
    m->primitive = MeshPrimitive::Cylinder;
    m->offset = {0, 1, 0};
    m->size = {1, 2, 3};
    m->color = {0.2f, 0.4f, 0.6f, 1};
    SceneView view;
    view.collect(rt);
    ASSERT_EQ(view.meshes().size(), 1u);
    const MeshDraw& d = view.meshes()[0];
    EXPECT_EQ(d.primitive, render::Primitive::Cylinder);
    EXPECT_EQ(d.color, m->color);
    // The unit mesh's top (0, 1, 0) -> size -> (0, 2, 0) + offset (0, 1, 0) -> scaled by 2 -> +6 up.
    Vec3 top = d.model.transformPoint({0, 1, 0});
    EXPECT_NEAR(top.x, 2, 1e-4f);
    EXPECT_NEAR(top.y, 6, 1e-4f);
    EXPECT_NEAR(top.z, 3, 1e-4f);
    // Local +z of depth 3 turned by 90 degrees about y lands on world +x, doubled.
    Vec3 front = d.model.transformPoint({0, 0, 0.5f});
    // Half the depth is 0.5 * 3 = 1.5, doubled by the object's scale to 3. Subtracting 2 removes
    // the object's own x position.
    EXPECT_NEAR(front.x - 2, 3, 1e-4f);
    // The shadow switch travels with the draw (the renderer keeps such meshes out of the
    // shadow map).
    EXPECT_TRUE(d.castShadows);
    m->castShadows = false;
    view.collect(rt);
    EXPECT_FALSE(view.meshes()[0].castShadows);
}

TEST(SceneView, UvScrollsWithGameTimeAndWraps) {
    registerMeshTypes();
    Runtime rt;
    auto* belt = rt.createObject("Belt")->addComponent<MeshRenderer>();
    belt->uvOffset = {0.25f, 0};
    belt->uvScroll = {0.5f, -0.25f};
    // The value is offset + scroll * time, wrapped into one unit. For x, 0.25 + 0.5 * 2 = 1.25
    // wraps to 0.25; for y, 0 - 0.25 * 1 wraps to 0.75.
    EXPECT_NEAR(belt->uvAt(0).x, 0.25f, 1e-6f);
    EXPECT_NEAR(belt->uvAt(1).x, 0.75f, 1e-6f);
    EXPECT_NEAR(belt->uvAt(2).x, 0.25f, 1e-6f);   // wrapped
    EXPECT_NEAR(belt->uvAt(1).y, 0.75f, 1e-6f);   // negative scroll wraps up
    for (int i = 0; i < 60; ++i) rt.frame(1.0f / 60);
    SceneView view;
    view.collect(rt);
    ASSERT_EQ(view.meshes().size(), 1u);
    EXPECT_NEAR(view.meshes()[0].uvOffset.x, belt->uvAt(rt.time()).x, 1e-6f);
    // Guards the comparison above: at time zero a draw that ignored scrolling would match as well.
    EXPECT_GT(rt.time(), 0.5);
}

TEST(SceneView, DefaultCameraLooksDownFromBehindAbove) {
    Runtime rt;
    // Starts as the opposite of the expected result, so the check fails if camera() leaves the
    // flag unwritten.
    bool found = true;
    render::Camera cam = SceneView::camera(rt, &found);
    EXPECT_FALSE(found);
    EXPECT_FLOAT_EQ(cam.fovY, 40);
    const Vec3 fwd = cam.rotation * Vec3::forward();
    // For a unit forward vector, -y is the sine of the downward angle, so asin gives the pitch,
    // here converted to degrees.
    const float pitch = std::asin(-fwd.y) * 180 / 3.14159265f;
    EXPECT_NEAR(pitch, 55, 0.5f);
    EXPECT_GT(cam.position.y, 5);   // above
    EXPECT_LT(cam.position.z, 0);   // behind the shop (which faces +z)
    EXPECT_GT(fwd.z, 0);            // looking into it
}

TEST(SceneView, MainCameraComponentGivesPoseAndLens) {
    Runtime rt;
    SceneObject* o = rt.createObject("Cam");
    o->setPosition({1, 12, -9});
    o->setEulerAngles({48, 10, 0});
    auto* c = o->addComponent<Camera>();
    c->fieldOfView = 33;
    c->nearClip = 0.5f;
    c->farClip = 80;
    bool found = false;
    render::Camera cam = SceneView::camera(rt, &found);
    EXPECT_TRUE(found);
    EXPECT_FLOAT_EQ(cam.fovY, 33);
    EXPECT_FLOAT_EQ(cam.nearPlane, 0.5f);
    EXPECT_FLOAT_EQ(cam.farPlane, 80);
    EXPECT_NEAR(cam.position.y, 12, 1e-5f);
    // Compares the directions looked along rather than the rotations themselves, which leaves out
    // the sign ambiguity of quaternions.
    const Vec3 a = cam.rotation * Vec3::forward(), b = o->forward();
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    c->setEnabled(false);
    SceneView::camera(rt, &found);
    EXPECT_FALSE(found);
}

TEST(AudioOutput, ListenerEnableFlagMutes) {
    Runtime rt;
    EXPECT_TRUE(AudioOutput::listenerWantsMute(rt));  // no listener at all
    auto* l = rt.createObject("Ears")->addComponent<AudioListener>();
    EXPECT_FALSE(AudioOutput::listenerWantsMute(rt));
    // A listener that exists but is disabled counts the same as having none.
    l->SetEnabled(false);
    EXPECT_TRUE(AudioOutput::listenerWantsMute(rt));
    AudioOutput out;  // no device opened: the state still holds
    out.setMuted(true);
    EXPECT_TRUE(out.muted());
    out.setMuted(false);
    EXPECT_FALSE(out.muted());
}

}  // namespace
}  // namespace sf
