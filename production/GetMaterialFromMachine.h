#pragma once
// The pick-up station at a machine's output pile. The player gets the same chain as at the
// receiving pile (production/PickUpStation.h); a hired worker standing in the volume takes one
// item per physics step up to its own limit, without announcing it.
#include "production/PickUpStation.h"

namespace sf::game {

class StackSystem;
class IWorkerStack;

class GetMaterialFromMachine : public PickUpStation<GetMaterialFromMachine> {
public:
    bool isInTriggerAI = false;
    Ref<Component> machineController;  // the machine (an IMachinePiles) above

    void onBodyStays(Collider& other);
    void onBodyLeft(Collider& other);

    void AIGettingStackMaterials(IWorkerStack& stackController);
    StackSystem* PileLayout() const;

    static void describe(TypeBuilder<GetMaterialFromMachine>& t);

private:
    friend class PickUpStation<GetMaterialFromMachine>;
    void findLinks();
    bool linked_ = false;
};

}  // namespace sf::game
