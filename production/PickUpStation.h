#pragma once
// What the two pick-up stations share (GetDirtyProducts at the receiving pile,
// GetMaterialFromMachine at a machine's output pile): the pile and the player's pick-up chain.
// From the moment the player enters the volume, items leave the pile top first, one per
// progressTime, into the player's carry slots, until the pile is empty, the carry stack is
// full or the player leaves. Each station finds its own links (Self::findLinks) and its pile's
// layout (Self::PileLayout).
#include <vector>

#include "platform/scene/Component.h"
#include "platform/world/Collider.h"

namespace sf::game {

class PlayerStackController;

template <class Self>
class PickUpStation : public Component {
public:
    std::vector<Ref<SceneObject>> singleMaterial;  // the pile, top last
    bool isInTrigger = false;                      // the player stands in the volume
    float progressTime = 0.2f;                     // seconds of one pick-up jump

    void onFirstFrame();
    void onBodyEntered(Collider& other);
    void onBodyLeft(Collider& other);
    // One step of the pick-up chain; the next runs when this item's jump lands.
    void PlayerGettingStackMaterials(PlayerStackController& stackController);
};

}  // namespace sf::game
