/*
 * Turns a shape's size and offset plus its object's current pose into the world box that
 * NavSystem::rebuild adds to the mesh. Activation and deactivation only set the dirty flag, so
 * several changes before the next navigation step share one rebuild.
 */
#include "platform/world/NavShape.h"

#include <cmath>

#include "platform/scene/Runtime.h"
#include "platform/world/NavSystem.h"

namespace sf {

nav::NavBox NavShape::worldBox() const {
    const SceneObject& o = object();
    Vec3 s = o.lossyScale();
    // Mirrored objects have negative scale; without this their box would get a negative extent. A
    // size of 2 at scale -1.5 gives 3.
    s = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    Quat r = o.rotation();
    nav::NavBox b;
    b.center = o.position() + r * Vec3{offset.x * s.x, offset.y * s.y, offset.z * s.z};
    b.size = {size.x * s.x, size.y * s.y, size.z * s.z};
    b.yawDegrees = r.eulerAngles().y;
    return b;
}

void NavShape::onActivated() {
    if (auto* nav = runtime().system<NavSystem>()) nav->markDirty();
}
void NavShape::onDeactivated() {
    if (auto* nav = runtime().system<NavSystem>()) nav->markDirty();
}

void NavShape::describe(TypeBuilder<NavShape>& t) {
    t.field<&NavShape::size>("size");
    t.field<&NavShape::offset>("offset");
}
void NavSurface::describe(TypeBuilder<NavSurface>& t) { t.base<NavShape>(); }
void NavObstacle::describe(TypeBuilder<NavObstacle>& t) { t.base<NavShape>(); }

}  // namespace sf
