#pragma once
// The items the player carries. They sit in designer-placed carry slots on the character: one
// slot list for carrying by hand, another for the pallet once it is bought. Stations add and
// remove items directly on `stackedMaterials`:
//   adding   only while stackedMaterials.size() < maxStackCount: parent the item to
//            ActiveSlot(size) keeping its world pose, append it, raise
//            Events::MaterialStackedEvent, then tween it to local (0, 0, 0);
//   removing take it out of the list (any position), call StackPositionHandler() and raise
//            Events::MaterialStackedEvent.
// Every change of the list thus gives two 10 ms pulses, updates the full-stack indicator and
// the carrying animation.
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace sf::game {

class PlayerStackController : public Component {
public:
    // The player's stack. One per process: the game has one of each (see the README's list of what sessions share).
    static inline Ref<PlayerStackController> instance;

    std::vector<Ref<SceneObject>> stackedMaterials;  // index 0 is the bottom, the last the top
    std::vector<Ref<SceneObject>> stackTransform;       // slots by hand (at least 9)
    std::vector<Ref<SceneObject>> stackTransformPalet;  // slots on the pallet (at least 9)
    int32_t maxStackCountBase = 5;
    int32_t maxStackCountBasePalet = 5;
    int32_t maxStackCount = 5;
    Ref<Animator> anim;

    static constexpr int kPulseMs = 10;
    static constexpr float kReseatSeconds = 0.1f;

    void onCreated();
    void onFirstFrame();
    void onActivated();
    void onDeactivated();

    void MaxStackCountUpdated();
    // Re-seats every carried item in its slot of the active list (local position to zero in
    // 0.1 s; the local rotation is left as it is).
    void StackPositionHandler();
    void CheckMax();
    void CheckBackPalet();

    // Whether the pallet is owned ("PaletSistemi" present), read anew every time.
    bool HasPalet() const;
    // Slot `index` of the active slot list, or nullptr if the list has no such slot.
    SceneObject* ActiveSlot(int index) const;
    int carriedCount() const { return int(stackedMaterials.size()); }

    static void describe(TypeBuilder<PlayerStackController>& t);

private:
    int32_t computeCapacity() const;
    int maxSub_ = 0;
    int paletSub_ = 0;
};

}  // namespace sf::game
