#pragma once
// Boxes that shape the navigation mesh, set on scene objects by designers. The box is `size`
// (local units, scaled by the object's lossy scale) centred at `offset` from the object, turned
// by the object's yaw (pitch and roll are ignored: the floor is flat). Activating or
// deactivating one (an unlock revealing furniture) makes the NavSystem rebuild its mesh once,
// in the next navigation step.
#include "platform/math/Math.h"
#include "platform/nav/NavMesh.h"
#include "platform/scene/Component.h"

namespace sf {

class NavShape : public Component {
public:
    Vec3 size{1, 1, 1};
    Vec3 offset{};

    // The box in world space, from the object's current pose.
    nav::NavBox worldBox() const;
    virtual bool walkable() const = 0;

    void onActivated();
    void onDeactivated();
    static void describe(TypeBuilder<NavShape>& t);
};

// Walkable slab: its top face is walked on.
class NavSurface : public NavShape {
public:
    bool walkable() const override { return true; }
    static void describe(TypeBuilder<NavSurface>& t);
};

// Solid volume carved out of the walkable floor.
class NavObstacle : public NavShape {
public:
    bool walkable() const override { return false; }
    static void describe(TypeBuilder<NavObstacle>& t);
};

}  // namespace sf
