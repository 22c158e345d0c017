#include "production/AddMaterialToMachine.h"

#include "production/StationLinks.h"

namespace sf::game {

void AddMaterialToMachine::findMachine() {
    if (_machineController) return;
    if (IMachinePiles* machine = object().getComponentInParent<IMachinePiles>())
        _machineController = dynamic_cast<Component*>(machine);
}

void AddMaterialToMachine::onFirstFrame() {
    AddMaterialBase::onFirstFrame();
    findMachine();
}

std::vector<Ref<SceneObject>>* AddMaterialToMachine::StationMaterials() {
    findMachine();
    if (auto* machine = dynamic_cast<IMachinePiles*>(_machineController.get())) return &machine->ConvertedMaterials();
    return nullptr;
}

bool AddMaterialToMachine::CheckIsMax() {
    std::vector<Ref<SceneObject>>* input = StationMaterials();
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
