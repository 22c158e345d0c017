#pragma once
// The content rule for hired workers: a worker's delivery point must carry the
// AddMaterialToMachine that its idle state asks whether the delivery side is full; without
// it a loaded worker could never decide to set off.
#include <optional>
#include <vector>

#include "platform/content/ContentLibrary.h"

namespace sf::game {

std::optional<SceneFault> checkWorkerRoutes(const std::vector<SceneObject*>& roots);

}  // namespace sf::game
