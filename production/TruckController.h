#pragma once
// The delivery truck. Its own looping animation drives it in, sends TruckMovement once per
// package and drives it away; each call throws one package from instantiatePos onto the truck
// pile that this object lays out. The packages are scenery: nothing lists or takes them, so
// the pile only grows, and the clip's rhythm is what keeps it a sensible size.
//
// A package leaves 0.2 s after the event and lands 0.4 s later. Unlike the stations, the truck
// advances the drop marker on landing, so two packages in the air at once both aim at the
// same cell and the second snaps to the next one when it lands.
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"

namespace sf::game {

class StackSystem;

class TruckController : public Component {
public:
    Ref<SceneObject> instantiatePos;  // where a package appears, on the truck
    Ref<Template> materialPrefab;     // the package
    Ref<StackSystem> _stackSystem;    // the truck pile, found on this object on the first frame

    static constexpr float kThrowDelay = 0.2f;    // seconds from the event to the throw
    static constexpr float kJumpPower = 0.4f;
    static constexpr float kJumpSeconds = 0.4f;

    void onFirstFrame();
    // Animation event: one package.
    void TruckMovement();
    Routine DropPackages();

    static void describe(TypeBuilder<TruckController>& t);
};

}  // namespace sf::game
