#pragma once
// On every money note: the flight from the pile up over the player and into the character.
// Rise 0.25 s to a point above the player, hang 0.15 s, dive 0.25 s onto the moving player,
// destroyed 0.1 s later.
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace sf::game {

class MoneyMovement : public Component {
public:
    // Phase length and scatter bound of the flight, in seconds and units.
    static constexpr float MaxExclusive = 0.25f;

    Routine MoneyStartGoingUp(Ref<SceneObject> player);
    void MoneyCollectedMovement(SceneObject* player);

    static void describe(TypeBuilder<MoneyMovement>&) {}

private:
    float elapsedTime = 0;
    Vec3 origPos;
    Quat origRot;
    Vec3 targetPosition;
    Quat targetRotation;
};

}  // namespace sf::game
