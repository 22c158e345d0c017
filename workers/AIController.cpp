/*
 * Binds the worker's route links to their field names; the state behaviours read these links while
 * the worker walks.
 */
#include "workers/AIController.h"

#include "production/GetMaterialFromMachine.h"

namespace sf::game {

void AIController::describe(TypeBuilder<AIController>& t) {
    t.field<&AIController::target_Truck>("target_Truck");
    t.field<&AIController::target_Machine>("target_Machine");
    t.field<&AIController::target_Idle>("target_Idle");
    t.field<&AIController::machineController>("machineController");
}

}  // namespace sf::game
