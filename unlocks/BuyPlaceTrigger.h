#pragma once
// The plain unlock zone: pays as every zone does (BuyZone), then reports the purchase to the
// two tracking services and hands over to the after-purchase behaviour on the same object
// (PlaceAfterBought or AIAfterBought). Every zone object must carry one.
#include "core/Interfaces.h"
#include "unlocks/BuyZone.h"

namespace sf::game {

class BuyPlaceTrigger : public BuyZone {
public:
    Ref<Component> afterBought;  // the IBuyTrigger on this object, found when created

    void onCreated();
    void CheckIfAlreadyBuy() override;
    IBuyTrigger* AfterBought() const;

    static void describe(TypeBuilder<BuyPlaceTrigger>& t) {
        t.field<&BuyPlaceTrigger::MoneyForBuy>("MoneyForBuy");
        t.field<&BuyPlaceTrigger::moneyTxt>("moneyTxt");
        t.field<&BuyPlaceTrigger::slider>("slider");
        t.field<&BuyPlaceTrigger::waitBeforeBuySlider>("waitBeforeBuySlider");
        t.field<&BuyPlaceTrigger::moneyDecreaseAmount>("moneyDecreaseAmount");
        t.field<&BuyPlaceTrigger::value>("value");
        t.field<&BuyPlaceTrigger::saveName>("saveName");
        t.field<&BuyPlaceTrigger::purchaseEffect>("purchaseEffect");
        t.operation<&BuyPlaceTrigger::CheckIfAlreadyBuy>("CheckIfAlreadyBuy");
        t.operation<&BuyPlaceTrigger::Reveal>("Reveal");
    }

protected:
    int32_t TenCeiling() const override { return 9999; }
    void Complete() override;
};

}  // namespace sf::game
