/*
 * Compares the rows a scene's leaderboards ask for with the rows its pools supply, and reports the
 * first fault found. It gathers boards and pools from all roots first, so they may sit under
 * different ones.
 */
#include "guidance/LeaderBoardContentCheck.h"

#include <string>

#include "core/PoolSystem.h"
#include "guidance/LeaderBoardManager.h"
#include "guidance/NamesAndScores.h"

namespace sf::game {

std::optional<SceneFault> checkLeaderBoardPools(const std::vector<SceneObject*>& roots) {
    std::vector<LeaderBoardManager*> boards;
    std::vector<PoolSystem*> pools;
    for (const SceneObject* r : roots) {
        r->getComponentsInChildren(boards, true);
        r->getComponentsInChildren(pools, true);
    }
    if (boards.empty()) return std::nullopt;
    int32_t rows = 0;
    for (const PoolSystem* p : pools)
        for (const PoolSystem::Pool& pool : p->pools) {
            if (pool.tag != LeaderBoardManager::kPoolTag) continue;
            const Template* t = pool.prefab.get();
            if (!t || !t->root() || !t->root()->getComponent<NamesAndScores>())
                return SceneFault{p, "pools",
                                  "the \"leaderboard\" pool's template has no NamesAndScores on its root"};
            // Several pools may share the tag; their sizes add up.
            rows += pool.size;
        }
    for (const LeaderBoardManager* b : boards) {
        // The first fill makes rows 1 to totalListCount + 9, so a board with totalListCount 20
        // needs 29.
        const int32_t needed = b->totalListCount + 9;
        if (rows < needed)
            return SceneFault{b, "totalListCount",
                              "the leaderboard \"" + b->object().path() + "\" fills " + std::to_string(needed) +
                                  " rows but the scene's pools hold " + std::to_string(rows) +
                                  " under the tag \"leaderboard\""};
    }
    return std::nullopt;
}

}  // namespace sf::game
