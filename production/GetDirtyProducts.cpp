/*
 * Finds the layout of the receiving pile for this station, preferring the one named by the linked
 * buying component over a StackSystem found on the object or above it.
 */
#include "production/GetDirtyProducts.h"

#include "production/StackSystem.h"
#include "production/StationLinks.h"

namespace sf::game {

void GetDirtyProducts::findLinks() {
    if (linked_) return;
    // Set before the search, so it runs once even when nothing is found.
    linked_ = true;
    linkedAbove<IReceivingPile>(object(), _buyProduct);
    // The receiving pile's layout sits on the buying spot's object, above this station.
    fallbackLayout_ = object().getComponentInParent<StackSystem>();
}

StackSystem* GetDirtyProducts::PileLayout() const {
    // Resolved at each call, so the holder's current layout is returned.
    if (auto* holder = dynamic_cast<IReceivingPile*>(_buyProduct.get())) return holder->ReceivingStackSystem();
    return fallbackLayout_.get();
}

void GetDirtyProducts::describe(TypeBuilder<GetDirtyProducts>& t) {
    t.field<&GetDirtyProducts::singleMaterial>("singleMaterial");
    t.field<&GetDirtyProducts::isInTrigger>("isInTrigger");
    t.field<&GetDirtyProducts::_buyProduct>("_buyProduct");
    t.field<&GetDirtyProducts::progressTime>("progressTime");
}

}  // namespace sf::game
