/*
 * Passes each guidance component to typeOf and adds the leaderboard pool rule to the scene checks.
 * The typeOf calls repeat whenever the function runs, while the rule is added inside a static
 * initialiser, which runs on the first call only.
 */
#include "guidance/GuidanceTypes.h"

#include "guidance/LeaderBoardContentCheck.h"
#include "guidance/LeaderBoardManager.h"
#include "guidance/MoveHint.h"
#include "guidance/NamesAndScores.h"
#include "guidance/PlayerRank.h"
#include "guidance/PrizeSpritesManager.h"
#include "guidance/TutorialController.h"
#include "guidance/TutorialManager.h"

namespace sf::game {

void registerGuidanceTypes() {
    typeOf<TutorialManager>();
    typeOf<TutorialController>();
    typeOf<MoveHint>();
    typeOf<NamesAndScores>();
    typeOf<LeaderBoardManager>();
    typeOf<PrizeSpritesManager>();
    typeOf<PlayerRank>();
    // Type registrations run for every session; the rule is added once.
    static const bool checked = (registerSceneCheck(&checkLeaderBoardPools), true);
    (void)checked;
}

}  // namespace sf::game
