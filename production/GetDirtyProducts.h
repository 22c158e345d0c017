#pragma once
// The pick-up station at the receiving pile. While the player stands in its volume, items
// leave the pile top first, one per progressTime, into the player's carry slots, until the
// pile is empty, the carry stack is full or the player leaves. The chain starts on entering.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/world/Collider.h"

namespace sf::game {

class PlayerStackController;
class StackSystem;

class GetDirtyProducts : public Component {
public:
    std::vector<Ref<SceneObject>> singleMaterial;  // the receiving pile, top last
    bool isInTrigger = false;
    Ref<Component> _buyProduct;                    // the buying spot (an IReceivingPile) above
    float progressTime = 0.2f;                     // seconds of one pick-up jump

    void onFirstFrame();
    void onBodyEntered(Collider& other);
    void onBodyLeft(Collider& other);

    // One step of the pick-up chain; the next runs when this item's jump lands.
    void PlayerGettingStackMaterials(PlayerStackController& stackController);
    // The layout of the receiving pile.
    StackSystem* PileLayout() const;

    static void describe(TypeBuilder<GetDirtyProducts>& t);

private:
    void findLinks();
    bool linked_ = false;
    Ref<StackSystem> fallbackLayout_;
};

}  // namespace sf::game
