#pragma once
// The player's place on the leaderboard at a level completion. On LevelCompletedEvent it
// waits showDelay, grows the board's panel in, then rebuilds the board around the player's
// new list position
//     rank = max(1, totalListCount - ranksPerLevel * completed),  completed = "Level" - 2
// ("Level" starts at 2 and grows by one per completed level), so with a board of 50 and 5 per
// level the player climbs 45, 40, ... 5 and stays first from the tenth completion on. The
// level counter is read once the panel has grown, after everything wired to the completion
// has run, whatever order it was wired in.
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace sf::game {

class LeaderBoardManager;

class PlayerRank : public Component {
public:
    static constexpr int32_t kFirstLevel = 2;  // the level counter of a new game

    Ref<LeaderBoardManager> leaderBoard;
    Ref<SceneObject> panel;      // grows in from scale 0
    int32_t ranksPerLevel = 5;
    float showDelay = 1.5f;      // seconds after the completion
    float showDuration = 0.4f;   // seconds the panel takes to grow in

    static int32_t rankFor(int32_t completedLevels, int32_t totalListCount, int32_t ranksPerLevel);
    // The rank for the level counter in the save.
    int32_t currentRank() const;
    void ShowRank();

    void onActivated();
    void onDeactivated();

    static void describe(TypeBuilder<PlayerRank>& t) {
        t.field<&PlayerRank::leaderBoard>("leaderBoard");
        t.field<&PlayerRank::panel>("panel");
        t.field<&PlayerRank::ranksPerLevel>("ranksPerLevel");
        t.field<&PlayerRank::showDelay>("showDelay");
        t.field<&PlayerRank::showDuration>("showDuration");
        t.operation<&PlayerRank::ShowRank>("ShowRank");
    }

private:
    Routine Show();
    int subscription_ = 0;
};

}  // namespace sf::game
