/*
 * Recolours the MeshRenderer from a count of bodies, using the colour read once at creation as the
 * idle one.
 */
#include "platform/demo/DemoZoneTint.h"

#include "platform/scene/SceneObject.h"
#include "platform/mesh/MeshRenderer.h"

namespace sf {

void DemoZoneTint::onCreated() {
    if (auto* r = getComponent<MeshRenderer>()) idle_ = r->color;
}

void DemoZoneTint::onBodyEntered(Collider&) {
    ++occupants_;
    apply();
}

void DemoZoneTint::onBodyLeft(Collider&) {
    // Without this guard an unmatched leave would make the count negative and swallow the next
    // enter.
    if (occupants_ > 0) --occupants_;
    apply();
}

void DemoZoneTint::apply() {
    if (auto* r = getComponent<MeshRenderer>()) r->color = occupants_ > 0 ? occupiedColor : idle_;
}

void DemoZoneTint::describe(TypeBuilder<DemoZoneTint>& t) { t.field<&DemoZoneTint::occupiedColor>("occupiedColor"); }

}  // namespace sf
