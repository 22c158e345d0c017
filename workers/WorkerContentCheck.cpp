/*
 * Searches the scene trees depth first for workers whose route breaks the rule. An object is
 * tested before its children and the roots in the order given, and the search stops at the first
 * fault, so one run reports one fault at most.
 */
#include "workers/WorkerContentCheck.h"

#include "production/AddMaterialToMachine.h"
#include "workers/AIController.h"

namespace sf::game {

namespace {

std::optional<SceneFault> check(const SceneObject& o) {
    if (const AIController* route = o.getComponent<AIController>()) {
        const SceneObject* delivery = route->target_Machine.get();
        if (!delivery)
            return SceneFault{route, "target_Machine", "the worker \"" + o.path() + "\" has no delivery point"};
        if (!delivery->getComponent<AddMaterialToMachine>())
            return SceneFault{route, "target_Machine",
                              "the delivery point \"" + delivery->path() + "\" of the worker \"" + o.path() +
                                  "\" has no AddMaterialToMachine"};
    }
    // Children are searched even when the object itself is no worker.
    for (const SceneObject* c : o.children())
        if (auto fault = check(*c)) return fault;
    return std::nullopt;
}

}  // namespace

std::optional<SceneFault> checkWorkerRoutes(const std::vector<SceneObject*>& roots) {
    // Entries must be non-null, since each is dereferenced here.
    for (const SceneObject* o : roots)
        if (auto fault = check(*o)) return fault;
    return std::nullopt;
}

}  // namespace sf::game
