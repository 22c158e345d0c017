/*
 * Reports a finished payment to tracking, starts the object's after-purchase behaviour and records
 * the purchase; an already bought zone goes straight to that behaviour.
 */
#include "unlocks/BuyPlaceTrigger.h"

#include <string>

#include "platform/scene/Runtime.h"
#include "platform/services/Tracking.h"
#include "platform/store/PreferenceStore.h"

namespace sf::game {

void BuyPlaceTrigger::onCreated() {
    // The base version fills the label and bar links, and this method hides it, so it has to be
    // called here.
    BuyZone::onCreated();
    if (afterBought && dynamic_cast<IBuyTrigger*>(afterBought.get())) return;
    afterBought = {};
    for (Component* c : object().components())
        if (dynamic_cast<IBuyTrigger*>(c)) {
            // The first component that implements IBuyTrigger wins; with none, the link stays
            // empty and no unlock is started.
            afterBought = Ref<Component>(c);
            break;
        }
}

IBuyTrigger* BuyPlaceTrigger::AfterBought() const { return dynamic_cast<IBuyTrigger*>(afterBought.get()); }

void BuyPlaceTrigger::CheckIfAlreadyBuy() {
    if (!Bought()) return;
    if (IBuyTrigger* after = AfterBought()) after->PlaceBought();
}

void BuyPlaceTrigger::Complete() {
    const std::string remainder = std::to_string(MoneyForBuy);
    Tracking& tracking = Tracking::of(runtime());
    tracking.progression("Start", "Item Bought ", saveName, remainder, 0);
    tracking.resourceFlow("Sink", "buying section...", 0.0f, "buyed name : " + saveName, " : " + remainder);
    if (IBuyTrigger* after = AfterBought()) after->PlaceBought();
    RecordPurchase();
}

}  // namespace sf::game
