#include "player/RotateAround.h"

#include "platform/scene/Runtime.h"

namespace sf::game {

void RotateAround::onPhysicsStep() {
    const float degrees = runtime().fixedDeltaTime() * 30.0f * rotateSpeed;
    const Vec3 axis = rotateAxis == RotateAxis::X ? Vec3{1, 0, 0} : rotateAxis == RotateAxis::Y ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
    // About the object's own axis: the turn is applied after its current rotation.
    object().setLocalRotation(object().localRotation() * Quat::angleAxis(degrees, axis));
}

}  // namespace sf::game
