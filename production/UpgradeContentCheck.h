#pragma once
// The content rules of the upgrade stations, which test none of their links at run time:
//  - a character station links its two price labels, its panel and its two level bars, and
//    each price label's parent carries a button;
//  - a machine station sits on or under a machine, links its panel and its four labels (whose
//    parents carry buttons), and has a machine_upgrade_name that is not empty and that no
//    other station of the scene uses: the name ends the machine's save keys, so an empty or
//    shared one makes two features share an entry (an empty one turns the machine's capacity
//    level into the character's "maxCollectedLevel").
#include <optional>
#include <vector>

#include "platform/content/ContentLibrary.h"

namespace sf::game {

std::optional<SceneFault> checkUpgradeStations(const std::vector<SceneObject*>& roots);

}  // namespace sf::game
