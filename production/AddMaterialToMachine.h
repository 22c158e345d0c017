#pragma once
// The drop-off station of a machine's input pile. Only the player unloads here; the walk
// also ends once the input pile holds maxConvertedMaterial items.
#include "production/AddMaterialBase.h"

namespace sf::game {

class AddMaterialToMachine : public AddMaterialBase {
public:
    DirtyItems levelMachine = DirtyItems::item1;
    IsDirty _isDirty = IsDirty::dirty;
    Ref<Component> _machineController;  // the machine (an IMachinePiles), here or above
    int32_t maxConvertedMaterial = 10;  // capacity of the input pile (and the output's limit)

    void onFirstFrame();

    // True when the machine's input pile is at capacity.
    bool CheckIsMax();

    std::vector<Ref<SceneObject>>* StationMaterials() override;
    DirtyItems AcceptedKind() const override { return levelMachine; }
    IsDirty AcceptedState() const override { return _isDirty; }
    bool StationFull() override { return CheckIsMax(); }

    static void describe(TypeBuilder<AddMaterialToMachine>& t);
};

}  // namespace sf::game
