#pragma once
// A stand-alone zone that hires a worker already standing in the scene: once paid, the
// worker's animator gets "bought" and the zone removes itself. No tracking calls.
#include "unlocks/StandAloneZone.h"

namespace sf::game {

class BuyAITrigger : public StandAloneZone {
public:
    Ref<SceneObject> AI_;  // the worker; its animator is on it or below it

    Routine PlaceActivateWithScale() override;

    static void describe(TypeBuilder<BuyAITrigger>& t) {
        t.field<&BuyAITrigger::AI_>("AI_");
        t.field<&BuyAITrigger::MoneyForBuy>("MoneyForBuy");
        t.field<&BuyAITrigger::moneyTxt>("moneyTxt");
        t.field<&BuyAITrigger::slider>("slider");
        t.field<&BuyAITrigger::waitBeforeBuySlider>("waitBeforeBuySlider");
        t.field<&BuyAITrigger::moneyDecreaseAmount>("moneyDecreaseAmount");
        t.field<&BuyAITrigger::value>("value");
        t.field<&BuyAITrigger::saveName>("saveName");
        t.field<&BuyAITrigger::purchaseEffect>("purchaseEffect");
        t.field<&BuyAITrigger::player>("player");
        t.operation<&BuyAITrigger::CheckIfAlreadyBuy>("CheckIfAlreadyBuy");
        t.operation<&BuyAITrigger::Reveal>("Reveal");
    }
};

}  // namespace sf::game
