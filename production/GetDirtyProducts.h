#pragma once
// The pick-up station at the receiving pile: the player's pick-up chain (production/PickUpStation.h),
// for the player only.
#include "production/PickUpStation.h"

namespace sf::game {

class StackSystem;

class GetDirtyProducts : public PickUpStation<GetDirtyProducts> {
public:
    Ref<Component> _buyProduct;  // the buying spot (an IReceivingPile) above

    // The layout of the receiving pile.
    StackSystem* PileLayout() const;

    static void describe(TypeBuilder<GetDirtyProducts>& t);

private:
    friend class PickUpStation<GetDirtyProducts>;
    void findLinks();
    bool linked_ = false;
    Ref<StackSystem> fallbackLayout_;
};

}  // namespace sf::game
