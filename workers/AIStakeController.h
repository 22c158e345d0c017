#pragma once
// A hired worker's carry stack. Stations work on it as on the player's: the machine-output
// pick-up station appends items (parented to stackTransform[count], up to maxStackCount),
// the sales desk's drop-off station takes them out and calls StackPositionHandler(). No
// event is raised for either.
//
// The extra worker capacity "maxCollectedAI" is reset to 0 by every worker on its first
// frame, so the capacity in force is the base capacity.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "production/StationLinks.h"

namespace sf::game {

class AIStakeController : public Component, public IWorkerStack {
public:
    std::vector<Ref<SceneObject>> stackedMaterials;  // bottom first, the top last
    Ref<SceneObject> stackPos;                       // designer reference point (not read)
    float stackPosHeight = 0;                        // designer value (not read)
    std::vector<Ref<SceneObject>> stackTransform;    // carry slots: item i rides on slot i
    int32_t maxStackCountBase = 1;
    int32_t maxStackCount = 1;                       // capacity in force

    static constexpr float kReseatSeconds = 0.1f;

    void onFirstFrame();

    // maxStackCount = maxStackCountBase + the stored "maxCollectedAI" (0 when absent).
    void MaxStackCountUpdated();
    // Re-seats item i on slot i for every carried item, keeping its world position, then
    // slides it to the slot's origin in 0.1 s.
    void StackPositionHandler() override;

    std::vector<Ref<SceneObject>>& WorkerStackedMaterials() override { return stackedMaterials; }
    int WorkerMaxStackCount() const override { return maxStackCount; }
    SceneObject* WorkerSlot(int index) const override;

    static void describe(TypeBuilder<AIStakeController>& t);
};

}  // namespace sf::game
