#pragma once
// A stand-alone zone that buys a machine or other fixed object: pays as every zone does,
// grows the object in and reveals the next zone of its chain. No tracking calls. A later link
// of a chain is set up hidden in the scene (box collider disabled, children 0 and 1 inactive).
#include "unlocks/StandAloneZone.h"

namespace sf::game {

class BuyMachines : public StandAloneZone {
public:
    Ref<SceneObject> placeActivate;    // what the purchase reveals; inactive until then
    Ref<SceneObject> nextObjectToBuy;  // the next zone of the chain (optional)
    EventList tut_event;               // at the start of the unlock

    Routine PlaceActivateWithScale() override;
    void OpenNextObjectToBuy();

    static void describe(TypeBuilder<BuyMachines>& t) {
        t.field<&BuyMachines::placeActivate>("placeActivate");
        t.field<&BuyMachines::MoneyForBuy>("MoneyForBuy");
        t.field<&BuyMachines::moneyTxt>("moneyTxt");
        t.field<&BuyMachines::slider>("slider");
        t.field<&BuyMachines::waitBeforeBuySlider>("waitBeforeBuySlider");
        t.field<&BuyMachines::nextObjectToBuy>("nextObjectToBuy");
        t.field<&BuyMachines::moneyDecreaseAmount>("moneyDecreaseAmount");
        t.field<&BuyMachines::value>("value");
        t.field<&BuyMachines::saveName>("saveName");
        t.field<&BuyMachines::purchaseEffect>("purchaseEffect");
        t.field<&BuyMachines::player>("player");
        t.field<&BuyMachines::tut_event>("tut_event");
        t.operation<&BuyMachines::CheckIfAlreadyBuy>("CheckIfAlreadyBuy");
        t.operation<&BuyMachines::Reveal>("Reveal");
        t.operation<&BuyMachines::OpenNextObjectToBuy>("OpenNextObjectToBuy");
    }
};

}  // namespace sf::game
