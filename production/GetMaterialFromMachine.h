#pragma once
// The pick-up station at a machine's output pile. The player gets the same chain as at the
// receiving pile (one item per progressTime from entering on); a hired worker standing in the
// volume takes one item per physics step up to its own limit, without announcing it.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/world/Collider.h"

namespace sf::game {

class PlayerStackController;
class StackSystem;
class IWorkerStack;

class GetMaterialFromMachine : public Component {
public:
    std::vector<Ref<SceneObject>> singleMaterial;  // the output pile, top last
    bool isInTrigger = false;
    bool isInTriggerAI = false;
    Ref<Component> machineController;              // the machine (an IMachinePiles) above
    float progressTime = 0.2f;

    void onFirstFrame();
    void onBodyEntered(Collider& other);
    void onBodyStays(Collider& other);
    void onBodyLeft(Collider& other);

    void PlayerGettingStackMaterials(PlayerStackController& stackController);
    void AIGettingStackMaterials(IWorkerStack& stackController);
    StackSystem* PileLayout() const;

    static void describe(TypeBuilder<GetMaterialFromMachine>& t);

private:
    void findLinks();
    bool linked_ = false;
};

}  // namespace sf::game
