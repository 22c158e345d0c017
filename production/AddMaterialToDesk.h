#pragma once
// The drop-off station of the sales pile on the sales desk: no capacity limit. The player
// unloads on entering; a hired worker standing inside unloads too, one walk at a time,
// without announcing it.
#include "production/AddMaterialBase.h"

namespace sf::game {

class AddMaterialToDesk : public AddMaterialBase {
public:
    DirtyItems levelMachine = DirtyItems::item1;
    IsDirty _isDirty = IsDirty::clean;
    Ref<Component> sellProductToCustomer;  // the selling component (an ISalesPile), here or above

    void onFirstFrame();
    void onBodyStays(Collider& other);
    void onBodyLeft(Collider& other);
    void onDeactivated();

    // A worker's unloading walk (carrier: a component implementing IWorkerStack).
    Routine AIGettingStackMaterials(Ref<Component> stackController);

    std::vector<Ref<SceneObject>>* StationMaterials() override;
    DirtyItems AcceptedKind() const override { return levelMachine; }
    IsDirty AcceptedState() const override { return _isDirty; }

    static void describe(TypeBuilder<AddMaterialToDesk>& t);

private:
    bool workerUnloading_ = false;
};

}  // namespace sf::game
