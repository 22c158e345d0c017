// The leaderboard of the shipped shops: the filler rows of the first frame, the rebuild around
// the player, the "You" row's count, and the rank the level completion gives.
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "guidance/LeaderBoardManager.h"
#include "guidance/NamesAndScores.h"
#include "guidance/PlayerRank.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentLibrary.h"
#include "platform/sim/GameSession.h"
#include "platform/ui/ScrollView.h"
#include "tests/guidance/ShippedGame.h"

using namespace sf;
using namespace sf::game;
using namespace sf::test;

namespace {

constexpr const char* kBoard = "LeaderBoard/Board";
constexpr const char* kContent = "LeaderBoard/Board/List/Viewport/Content";

struct Row {
    std::string rank, name, score;
    bool placeholder = false;
};

class LeaderBoard : public ShippedGame {
protected:
    LeaderBoardManager* board() { return get<LeaderBoardManager>(kBoard); }
    NamesAndScores* you() { return get<NamesAndScores>("LeaderBoard/Board/You"); }
    // The shown rows, top down.
    std::vector<Row> rows() {
        std::vector<Row> out;
        for (SceneObject* c : find(kContent)->children()) {
            if (!c->activeInHierarchy()) continue;
            auto* n = c->getComponent<NamesAndScores>();
            out.push_back({n->rank->text, n->name->text, n->score->text, Ref<SceneObject>(c) == board()->you});
        }
        return out;
    }
};

}  // namespace

TEST_F(LeaderBoard, FirstFrameFillsTheBoardWithFillerRows) {
    start();
    const auto shown = rows();
    ASSERT_EQ(shown.size(), 59u);
    for (size_t k = 1; k <= shown.size(); ++k) {
        EXPECT_EQ(shown[k - 1].rank, "#" + std::to_string(4000 + k));
        EXPECT_EQ(shown[k - 1].score, std::to_string(100 + k));
    }
    EXPECT_EQ(board()->myScrollRect.get(), get<ScrollView>("LeaderBoard/Board/List"));
}

TEST_F(LeaderBoard, RebuildPutsThePlayerAtItsPositionWithInventedRowsAround) {
    start();
    struct Case {
        int32_t r;
        int32_t offset;
        Vec3 youAt;  // the highlighted row's anchored position afterwards
    };
    // From the designed place (-10, 0, 0): ranks 1 and 2 move it up, the others leave it.
    const Case cases[] = {{1, 100, {-10, 200, 0}}, {15, 200, {-10, 200, 0}}, {2, 100, {-10, 100, 0}},
                          {10, 100, {-10, 100, 0}}, {11, 200, {-10, 100, 0}}, {49, 500, {-10, 100, 0}},
                          {50, 500, {-10, 100, 0}}};
    size_t objects = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rank " << c.r);
        board()->ChangeTheRankOfUser(c.r);
        const auto shown = rows();
        // Positions 1..49: rank offset + p and score 150 - p, the placeholder at r. A rank
        // of 50 or more has no rows below, only r - 1 above.
        ASSERT_EQ(shown.size(), size_t(c.r >= 50 ? c.r : 49));
        for (int32_t p = 1; p <= int32_t(shown.size()); ++p) {
            const Row& row = shown[size_t(p - 1)];
            if (p == c.r) {
                EXPECT_TRUE(row.placeholder);
                EXPECT_EQ(row.rank + row.name + row.score, "");
                continue;
            }
            EXPECT_FALSE(row.placeholder) << p;
            EXPECT_EQ(row.rank, "#" + std::to_string(c.offset + p)) << p;
            EXPECT_EQ(row.score, std::to_string(150 - p)) << p;
        }
        EXPECT_EQ(you()->name->text, "You");
        EXPECT_EQ(you()->object().localPosition(), c.youAt);
        runFor(2.1);
        EXPECT_EQ(you()->rank->text, "#" + std::to_string(c.offset + c.r));
        EXPECT_EQ(you()->score->text, std::to_string(150 - c.r));
        // One placeholder, reused: the board does not grow with the rebuilds.
        if (objects == 0) objects = find(kContent)->children().size();
        EXPECT_EQ(find(kContent)->children().size(), objects);
    }
}

TEST_F(LeaderBoard, YouRowCountsOverTwoSecondsWhileTheListScrollsToIt) {
    start();
    find(kBoard)->setLocalScale({1, 1, 1});  // shown, so that the list can scroll
    board()->ChangeTheRankOfUser(1);
    // The first step runs in the frame of the rebuild: 1/60 s of the way.
    EXPECT_EQ(you()->rank->text, "#111");
    EXPECT_EQ(you()->score->text, "139");
    runFor(1.0);
    EXPECT_EQ(you()->rank->text, "#106");
    EXPECT_EQ(you()->score->text, "144");
    runFor(1.0);
    EXPECT_EQ(you()->rank->text, "#101");
    EXPECT_EQ(you()->score->text, "149");
    // Rank 1 is the top of the list, reached at 0.5 of the list per second.
    runFor(0.1);
    EXPECT_FLOAT_EQ(board()->myScrollRect->normalizedPosition(), 1);
}

TEST_F(LeaderBoard, EveryNameCanBeDrawn) {
    start();
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) seen.insert(board()->randomNameGenerator());
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_TRUE(seen.count("Sandra"));
    EXPECT_TRUE(seen.count("James"));
}

TEST(LeaderBoardRules, RankOffsetJumpsAtTheTableBounds) {
    const std::pair<int32_t, int32_t> cases[] = {
        {1, 100},    {10, 100},   {11, 200},   {20, 200},   {21, 300},   {30, 300},   {31, 400},
        {40, 400},   {41, 500},   {50, 500},   {51, 750},   {100, 750},  {101, 1000}, {200, 1000},
        {201, 1500}, {250, 1500}, {251, 2000}, {350, 2000}, {351, 2500}, {400, 2500}, {401, 3000},
        {500, 3000}, {501, 4000}};
    for (auto [r, offset] : cases) EXPECT_EQ(LeaderBoardManager::rankOffset(r), offset) << r;
}

TEST(LeaderBoardRules, PlayerClimbsFiveRanksPerCompletedLevelToTheTop) {
    const std::pair<int32_t, int32_t> cases[] = {{-3, 50}, {0, 50}, {1, 45}, {2, 40}, {9, 5}, {10, 1}, {40, 1}};
    for (auto [completed, rank] : cases) EXPECT_EQ(PlayerRank::rankFor(completed, 50, 5), rank) << completed;
}

TEST_F(LeaderBoard, LevelCompletionShowsTheBoardAndRanksThePlayerUp) {
    start();
    SceneObject* panel = find(kBoard);
    EXPECT_EQ(panel->localScale(), Vec3(0, 0, 0));
    completeLevel();
    runFor(2.1);  // delay and growth
    EXPECT_EQ(panel->localScale(), Vec3(1, 1, 1));
    runFor(2.1);
    EXPECT_EQ(you()->rank->text, "#545");  // first completion: position 45
    EXPECT_EQ(you()->score->text, "105");

    // The next shop has a board of its own; the second completion climbs to 40.
    game::Managers::UIManager::Instance->NextLevel();
    runFor(0.5);
    ASSERT_NE(board(), nullptr);
    EXPECT_EQ(rows().size(), 59u);
    completeLevel();
    runFor(4.1);
    EXPECT_EQ(you()->rank->text, "#440");
    EXPECT_EQ(you()->score->text, "110");
}

// The content rule: a shop with a board brings the pooled rows of its first fill.
TEST(LeaderBoardContent, ValidatorRejectsAShopWithoutEnoughRows) {
    app::installGame();
    registerAllTypes();
    std::string scene;
    {
        std::ifstream in(defaultContentDir() + "/scenes/shop1.json");
        std::stringstream ss;
        ss << in.rdbuf();
        scene = ss.str();
    }
    // The pool entry from its prefab to its size, however the file is laid out.
    const size_t at = scene.find("\"prefab\": \"templates/guidance/leaderboardRow.json\"");
    ASSERT_NE(at, std::string::npos);
    const size_t sizeAt = scene.find("\"size\": 60", at);
    ASSERT_NE(sizeAt, std::string::npos);
    const std::string good = scene.substr(at, sizeAt + std::string("\"size\": 60").size() - at);
    struct Case {
        std::string pool;
        std::string fault;
    };
    const Case cases[] = {
        {"\"prefab\": \"templates/guidance/leaderboardRow.json\", \"size\": 58",
         "the leaderboard \"LeaderBoard/Board\" fills 59 rows but the scene's pools hold 58 under the tag "
         "\"leaderboard\""},
        {"\"prefab\": \"templates/core/moneyText.json\", \"size\": 60",
         "the \"leaderboard\" pool's template has no NamesAndScores on its root"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pool);
        TempDir overlay("sf_guidance_check");
        std::string bad = scene;
        bad.replace(at, good.size(), c.pool);
        overlay.write("scenes/shop1.json", bad);
        ContentLibrary lib(defaultContentDir());
        lib.setOverlayDir(overlay.path());
        Runtime scratch;
        try {
            lib.validateAll(scratch);
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), "scenes/shop1.json");
            EXPECT_EQ(e.message(), c.fault);
        }
    }
}
