#pragma once
// A hired worker's fixed route: where it is loaded, where it delivers, where it rests, and
// the pick-up station whose pile tells it whether there is work. Designer links only; the
// worker's state behaviours read them.
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace sf::game {

class GetMaterialFromMachine;

class AIController : public Component {
public:
    Ref<SceneObject> target_Truck;    // pick-up point, inside the pick-up station's volume
    Ref<SceneObject> target_Machine;  // delivery point, inside a sales-desk drop-off volume;
                                      // its object carries the AddMaterialToMachine asked
                                      // whether the delivery side is full
    Ref<SceneObject> target_Idle;     // resting point
    Ref<GetMaterialFromMachine> machineController;  // the pick-up station served

    static void describe(TypeBuilder<AIController>& t);
};

}  // namespace sf::game
