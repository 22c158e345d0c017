#pragma once
// The plain after-purchase behaviour of a zone: grows the unlocked object in out of nothing,
// runs the designer's event lists, reveals the next zone of the chain and removes the zone.
// A zone that is not the start of its chain starts hidden (collider off, label and bars
// inactive) until the previous zone reveals it.
#include "core/Interfaces.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace sf::game {

class PlaceAfterBought : public Component, public IBuyTrigger {
public:
    Ref<SceneObject> placeActivate;   // what the purchase reveals; inactive until then
    Ref<SceneObject> nextObjectToBuy; // the next zone of the chain (optional)
    bool isStart = false;             // available from the start
    EventList u_event;                // one second into the unlock
    EventList a;                      // at the start of the unlock

    static constexpr float kUnlockSeconds = 1.0f;

    void onCreated();
    void onDeactivated() { unlocking_ = false; }
    void PlaceBought() override;
    Routine PlaceActivateWithScale();
    void OpenNextObjectToBuy();

    static void describe(TypeBuilder<PlaceAfterBought>& t) {
        t.field<&PlaceAfterBought::placeActivate>("placeActivate");
        t.field<&PlaceAfterBought::nextObjectToBuy>("nextObjectToBuy");
        t.field<&PlaceAfterBought::isStart>("isStart");
        t.field<&PlaceAfterBought::u_event>("u_event");
        t.field<&PlaceAfterBought::a>("a");
        t.operation<&PlaceAfterBought::PlaceBought>("PlaceBought");
        t.operation<&PlaceAfterBought::OpenNextObjectToBuy>("OpenNextObjectToBuy");
    }

private:
    bool unlocking_ = false;
};

}  // namespace sf::game
