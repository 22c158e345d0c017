/*
 * Turns the saved level counter into a list position and hands it to the leaderboard. The
 * completion event starts the Show routine, which waits, scales the panel in and only then asks
 * currentRank for the position. The event subscription lasts only from activation to deactivation.
 */
#include "guidance/PlayerRank.h"

#include <algorithm>

#include "core/Events.h"
#include "core/PrefKeys.h"
#include "guidance/LeaderBoardManager.h"
#include "platform/scene/Runtime.h"
#include "platform/store/PreferenceStore.h"
#include "platform/tween/Tweens.h"

namespace sf::game {

int32_t PlayerRank::rankFor(int32_t completed, int32_t totalListCount, int32_t perLevel) {
    // The product is taken in 64 bits so large counts cannot overflow. The upper bound is at least
    // 1, which keeps the clamp range valid for an empty list.
    int64_t r = int64_t(totalListCount) - int64_t(perLevel) * std::max(0, completed);
    return int32_t(std::clamp<int64_t>(r, 1, std::max(1, totalListCount)));
}

int32_t PlayerRank::currentRank() const {
    PreferenceStore* p = runtime().prefs();
    // Without a saved counter nothing counts as completed, so the player stands last in the list.
    int32_t level = p && p->hasKey(PrefKeys::Level) ? p->getInt(PrefKeys::Level) : kFirstLevel;
    const LeaderBoardManager* board = leaderBoard.get();
    return rankFor(level - kFirstLevel, board ? board->totalListCount : 50, ranksPerLevel);
}

void PlayerRank::onActivated() {
    subscription_ = Events::LevelCompletedEvent.subscribe([self = Ref<PlayerRank>(this)] {
        if (PlayerRank* r = self.get()) r->ShowRank();
    });
}

void PlayerRank::onDeactivated() {
    if (subscription_) Events::LevelCompletedEvent.unsubscribe(subscription_);
    subscription_ = 0;
}

void PlayerRank::ShowRank() { startRoutine(Show()); }

Routine PlayerRank::Show() {
    co_await seconds(showDelay);
    if (SceneObject* p = panel.get()) {
        scaleTo(*p, Vec3{1, 1, 1}, showDuration).setEase(Ease::OutBack);
        co_await seconds(showDuration);
    }
    // The board scrolls in its drawn frame, so it is rebuilt once the panel is full size.
    if (LeaderBoardManager* board = leaderBoard.get()) board->ChangeTheRankOfUser(currentRank());
}

}  // namespace sf::game
