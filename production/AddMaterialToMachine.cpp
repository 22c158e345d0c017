/*
 * Points the drop-off station at a machine's input pile and gives it a capacity, which the base
 * class tests before each item.
 */
#include "production/AddMaterialToMachine.h"

#include "production/StationLinks.h"

namespace sf::game {

void AddMaterialToMachine::onFirstFrame() {
    AddMaterialBase::onFirstFrame();
    linkedAbove<IMachinePiles>(object(), _machineController);
}

std::vector<Ref<SceneObject>>* AddMaterialToMachine::StationMaterials() {
    IMachinePiles* machine = linkedAbove<IMachinePiles>(object(), _machineController);
    return machine ? &machine->ConvertedMaterials() : nullptr;
}

bool AddMaterialToMachine::CheckIsMax() {
    std::vector<Ref<SceneObject>>* input = StationMaterials();
    // With the limit at 10, the tenth item is still taken and the eleventh refused. An unlinked
    // station reports not full; Unload then stops on the missing pile instead.
    return input && int(input->size()) >= maxConvertedMaterial;
}

void AddMaterialToMachine::describe(TypeBuilder<AddMaterialToMachine>& t) {
    t.base<AddMaterialBase>();
    t.field<&AddMaterialToMachine::levelMachine>("levelMachine");
    t.field<&AddMaterialToMachine::_isDirty>("_isDirty");
    t.field<&AddMaterialToMachine::_machineController>("_machineController");
    t.field<&AddMaterialToMachine::maxConvertedMaterial>("maxConvertedMaterial");
}

}  // namespace sf::game
