#pragma once
// Spins a decoration about one of its own axes: 30 x rotateSpeed degrees per second of
// physics time, whatever the step length.
#include "core/Enums.h"
#include "platform/scene/Component.h"

namespace sf::game {

class RotateAround : public Component {
public:
    float rotateSpeed = 1;
    RotateAxis rotateAxis = RotateAxis::Y;

    void onPhysicsStep();
    static void describe(TypeBuilder<RotateAround>& t) {
        t.field<&RotateAround::rotateSpeed>("rotateSpeed");
        t.field<&RotateAround::rotateAxis>("rotateAxis");
    }
};

}  // namespace sf::game
