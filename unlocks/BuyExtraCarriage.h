#pragma once
// A stand-alone zone that buys the carry pallet: its saveName is "PaletSistemi", the key the
// player's carry stack reads, so completing it switches the carry stack to its pallet slots
// and capacity at once and on every later start. No tracking calls.
#include "unlocks/BuyZone.h"

namespace sf::game {

class BuyExtraCarriage : public BuyZone {
public:
    Ref<SceneObject> placeActivate;  // what the purchase removes (the pallet on display)
    EventList tut_event;             // at the start of the unlock

    void CheckIfAlreadyBuy() override;
    Routine PlaceActivateWithScale();

    static void describe(TypeBuilder<BuyExtraCarriage>& t) {
        t.field<&BuyExtraCarriage::placeActivate>("placeActivate");
        t.field<&BuyExtraCarriage::MoneyForBuy>("MoneyForBuy");
        t.field<&BuyExtraCarriage::moneyTxt>("moneyTxt");
        t.field<&BuyExtraCarriage::slider>("slider");
        t.field<&BuyExtraCarriage::waitBeforeBuySlider>("waitBeforeBuySlider");
        t.field<&BuyExtraCarriage::moneyDecreaseAmount>("moneyDecreaseAmount");
        t.field<&BuyExtraCarriage::value>("value");
        t.field<&BuyExtraCarriage::saveName>("saveName");
        t.field<&BuyExtraCarriage::purchaseEffect>("purchaseEffect");
        t.field<&BuyExtraCarriage::player>("player");
        t.field<&BuyExtraCarriage::tut_event>("tut_event");
        t.operation<&BuyExtraCarriage::CheckIfAlreadyBuy>("CheckIfAlreadyBuy");
        t.operation<&BuyExtraCarriage::Reveal>("Reveal");
    }

protected:
    int32_t TenCeiling() const override { return 999; }
    void Complete() override;
};

}  // namespace sf::game
