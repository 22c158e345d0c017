#pragma once
// The after-purchase behaviour of a plain zone that hires a worker: the worker's animator gets
// "bought" (it leaves its waiting state and starts working), then the next object is
// activated as a whole and the zone removes itself.
#include "core/Interfaces.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace sf::game {

class AIAfterBought : public Component, public IBuyTrigger {
public:
    Ref<SceneObject> placeActivate;    // the worker
    Ref<SceneObject> nextObjectToBuy;  // activated after the purchase (optional)

    void onDeactivated() { unlocking_ = false; }
    void PlaceBought() override;
    Routine AIActivate();
    void OpenNextObjectToBuy();

    static void describe(TypeBuilder<AIAfterBought>& t) {
        t.field<&AIAfterBought::placeActivate>("placeActivate");
        t.field<&AIAfterBought::nextObjectToBuy>("nextObjectToBuy");
        t.operation<&AIAfterBought::PlaceBought>("PlaceBought");
        t.operation<&AIAfterBought::OpenNextObjectToBuy>("OpenNextObjectToBuy");
    }

private:
    bool unlocking_ = false;
};

}  // namespace sf::game
