#pragma once
// The content rule for unlock zones: every zone of a scene has a save key (saveName) of its
// own. Two zones sharing a key would buy each other; an empty key would share its entries
// with every other empty one ("" and "mfb").
#include <optional>
#include <vector>

#include "platform/content/ContentLibrary.h"

namespace sf::game {

std::optional<SceneFault> checkZoneKeys(const std::vector<SceneObject*>& roots);

}  // namespace sf::game
