#pragma once
// A drop-off station: a trigger volume where a carrier unloads the carried items of one kind
// and state, top first, one every 0.12 s, onto the station's pile. Entering starts one
// unloading walk over a copy of the carried list; leaving stops it. A walk that has ended is
// not restarted until the player leaves and enters again.
#include <vector>

#include "core/Enums.h"
#include "platform/scene/Component.h"
#include "platform/world/Collider.h"

namespace sf::game {

class PlayerStackController;
class StackSystem;
class IItemType;

class AddMaterialBase : public Component {
public:
    Ref<StackSystem> _stackSystem;  // the pile's layout, on this object
    bool isInTrigger = false;
    bool isInTriggerAI = false;
    RoutineHandle DropMaterialCorotine;

    static constexpr float kStepSeconds = 0.1f;     // rotation and jump of one item
    static constexpr float kGapSeconds = 0.02f;     // added between items: 0.12 s apart
    static constexpr float kJumpPower = 0.5f;

    void onFirstFrame();
    void onBodyEntered(Collider& other);
    void onBodyLeft(Collider& other);

    // The player's unloading walk.
    Routine PlayerDroppingMaterialsToTheMachine(Ref<PlayerStackController> stackController);

    // The station's pile list, nullptr while the station is not linked to its owner.
    virtual std::vector<Ref<SceneObject>>* StationMaterials() = 0;
    virtual DirtyItems AcceptedKind() const = 0;
    virtual IsDirty AcceptedState() const = 0;
    // True when the pile takes no more (the machine input's capacity).
    virtual bool StationFull() { return false; }

    static void describe(TypeBuilder<AddMaterialBase>& t);

protected:
    // One walk for the player (byPlayer) or a worker (a component implementing IWorkerStack).
    Routine Unload(Ref<Component> carrier, bool byPlayer);
    bool Accepts(const IItemType* item) const;
};

}  // namespace sf::game
