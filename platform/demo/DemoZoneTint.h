#pragma once
// Shows a trigger's occupancy: while any body is inside the trigger on this object, the
// MeshRenderer on the same object takes occupiedColor; when the last one leaves it goes back
// to the colour it had. Bodies are counted by enter and leave, so two walkers inside keep it
// lit until both have left.
#include <cstdint>

#include "platform/scene/Component.h"

namespace sf {

class Collider;

class DemoZoneTint : public Component {
public:
    Color occupiedColor{0.35f, 0.85f, 0.45f, 0.45f};
    int32_t occupants() const { return occupants_; }

    void onCreated();
    void onBodyEntered(Collider& other);
    void onBodyLeft(Collider& other);
    static void describe(TypeBuilder<DemoZoneTint>& t);

private:
    void apply();
    Color idle_{1, 1, 1, 1};
    int32_t occupants_ = 0;
};

}  // namespace sf
