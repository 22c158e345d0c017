#pragma once
// A scrolling board of invented players around the player. Nothing is stored: every row but
// the player's is made up on the spot from formulas, with a random first name and flag.
//
// On its first frame the board fills itself with totalListCount + 9 filler rows (ranks 4001
// up, scores 101 up). ChangeTheRankOfUser(r) rebuilds it around the player at list position r:
// position p shows rank offset(r) + p and score totalListCount + 100 - p, an empty placeholder
// row stands at position r, and the highlighted "You" row counts its rank down by 10 and its
// score up by 10 over two seconds while the list scrolls to the placeholder.
//
// Invented rows come from the object pool under the tag "leaderboard"; a row the pool cannot
// give is left out. The placeholder is made once and reused by every later rebuild.
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"

namespace sf {
class ScrollView;
}

namespace sf::game {

class NamesAndScores;

class LeaderBoardManager : public Component {
public:
    static constexpr const char* kPoolTag = "leaderboard";
    static constexpr float kCountSeconds = 2.0f;  // the "You" row's count
    static constexpr float kScrollSpeed = 0.5f;   // normalised list position per second
    static const std::vector<std::string>& names();
    // The rank number added to a list position r (1-based).
    static int32_t rankOffset(int32_t r);

    Ref<Template> onePersonScorePrefYou;  // the placeholder row
    Ref<SceneObject> parent;              // the list's content; rows become its children
    Ref<SceneObject> you;                 // the placeholder of the last rebuild
    Ref<ScrollView> myScrollRect;         // found in this object's tree on the first frame
    int32_t totalListCount = 50;
    Ref<NamesAndScores> youButSliding;    // the highlighted "You" row
    std::vector<std::string> countryImages;  // flag sprites
    Ref<SceneObject> queueContents;       // its children are hidden before a rebuild

    void InitializeAllTheCharaters();
    std::string randomNameGenerator();
    void ChangeTheRankOfUser(int32_t userNewRank);
    Routine TextChangerForRank(Ref<NamesAndScores> youTxt, int32_t newRank, int32_t newScore);
    void ClearChildren();

    void onFirstFrame();

    static void describe(TypeBuilder<LeaderBoardManager>& t);

private:
    // A pooled row under parent showing "#rank", a random name and the score; null when the
    // pool has none free.
    NamesAndScores* makeRow(int32_t rank, int32_t score);

    float elapsedTime_ = 0;  // of the running count
    RoutineHandle count_;
};

}  // namespace sf::game
