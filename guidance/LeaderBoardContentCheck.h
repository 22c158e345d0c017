#pragma once
// A rule of level content: a scene with a leaderboard brings the pooled rows it fills itself
// with, since a row the pool cannot give is silently left out of the board.
#include <optional>
#include <vector>

#include "platform/content/ContentLibrary.h"

namespace sf::game {

// The scene's PoolSystem must have a "leaderboard" pool of at least totalListCount + 9 rows
// (the first fill) whose template carries NamesAndScores.
std::optional<SceneFault> checkLeaderBoardPools(const std::vector<SceneObject*>& roots);

}  // namespace sf::game
