#include "autoplay/UnloadAtMachineTask.h"

#include "production/AddMaterialToMachine.h"
#include "production/MachineController.h"

namespace sf::autoplay {

namespace {
// Above buying and picking up once items are carried; a full stack or a machine about to run
// dry makes it the most urgent work.
constexpr float kBase = 45, kPerItem = 4, kFullStack = 25, kStarving = 15;
}  // namespace

std::optional<Proposal> UnloadAtMachineTask::propose(const View& view) {
    ReadingList<game::AddMaterialToMachine*> inputs_;
    auto& inputs = inputs_.items;
    activeComponentsAnyOrder(view.rt, inputs);
    const bool full = freeSlots(view.player) == 0;
    StationOffers best;
    const CarriedItems carrying(view.player);
    for (game::AddMaterialToMachine* input : inputs) {
        // Only inputs for something carried; the pile is looked up once.
        int k = carrying.count(input->AcceptedKind(), input->AcceptedState());
        if (k == 0) continue;
        std::vector<Ref<SceneObject>>* pile = input->StationMaterials();
        if (!pile || input->StationFull()) continue;
        Zone zone = triggerZone(input->object());
        if (!zone.valid) continue;
        float priority = kBase + kPerItem * float(k);
        if (full) priority += kFullStack;
        auto* machine = dynamic_cast<game::MachineController*>(input->_machineController.get());
        if (pile->empty() && (!machine || !machine->isMachineWorking)) priority += kStarving;
        SceneObject* named = input->object().parent() ? input->object().parent() : &input->object();
        best.offer(view, input->object(), zone, priority, GoalLabel("unloading at ", named->name()), true);
    }
    return best.best();
}

}  // namespace sf::autoplay
