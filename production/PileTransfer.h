#pragma once
// The move shared by the pick-up stations: the top item of a pile goes into a carry slot.
#include <vector>

#include "platform/scene/SceneObject.h"

namespace sf::game {

class StackSystem;

struct PileTransfer {
    static constexpr float kJumpPower = 0.5f;
    static constexpr float kRotateSeconds = 0.3f;

    // Takes the live top item off `pile` (stepping `layout`'s marker back once per item
    // removed), parents it to `slot` keeping its world pose, hides child 0 and shows child 1.
    // Entries whose item is gone are dropped on the way. nullptr when the pile is empty.
    static SceneObject* TakeTop(std::vector<Ref<SceneObject>>& pile, StackSystem* layout, SceneObject& slot);
    // The carried look: child 0 hidden, child 1 shown.
    static void ShowCarried(SceneObject& item);
};

}  // namespace sf::game
