// The autoplayer on the shipped content: a new game from the boot scene, ten game minutes on
// the first shop, played through the joystick alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/shopfloor/Install.h"
#include "autoplay/AutoplayRun.h"
#include "core/PrefKeys.h"
#include "platform/store/PreferenceStore.h"
#include "player/PlayerStackController.h"
#include "tests/support/TempDir.h"

namespace sf::autoplay {
namespace {

// What a careful person sells in ten minutes of the first shop, worked out from its timings:
// - the first seller of a new game waits alone; sellers keep coming only after the first
//   payout, which takes about 15 s (buy, walk, wash, sell, collect);
// - after that a purchase takes 0.5 s once the front seller is ready, and the next seller
//   steps up about 2 s later (a new one spawns 2 s after a slot frees): about 2.5 s each, so
//   buying a carry stack of 5 takes about 12 s, and nobody can buy while walking elsewhere;
// - the rest of a round is about 30 units of walking at 4 units/s (pile, washer input, washer
//   output, sales desk, money pile, back: about 8 s) and the stations' steps (pick-ups 0.2 s,
//   unloads 0.12 s per item, twice each: about 2 s), while the washer (about 3 s per item)
//   and the sales desk (a sale about every 2 s as buyers step up) work alongside;
// so one round of 5 products takes about 22 s: about 4.4 s a product, 130 in 585 s at best.
// Leaving a fifth for a person's (and the planner's) detours, at least 100 products.
constexpr int kProductsInTenMinutes = 100;
// Standing still with work to do and nothing happening: a seller stepping up to the desk
// takes up to about 2.5 s.
constexpr double kLongestStall = 3.0;

SimOptions newGame(double seconds, uint64_t seed = 1) {
    SimOptions o;
    const char* src = std::getenv("SF_SOURCE_DIR");
    o.session.contentDir = std::string(src ? src : ".") + "/content";
    o.session.seed = seed;
    o.seconds = seconds;
    return o;  // scene -1: the build list from the boot scene, with a fresh save
}

struct PlayedRun {
    int rc = -1;
    int scene = -1;
    std::unique_ptr<Autoplayer> player;
    std::string report;
};

// The base loop only (wholeGame false) keeps the first shop as it opens: nothing bought.
PlayedRun play(const SimOptions& o, bool wholeGame = false) {
    app::installGame();
    PlayedRun r;
    Simulation sim(o);
    AutoplayOptions ap;
    ap.progress = nullptr;
    ap.wholeGame = wholeGame;
    r.rc = runAutoplay(sim, ap, &r.player);
    r.scene = sim.runtime().activeSceneIndex();
    if (r.player) {
        r.player->detach();
        r.report = r.player->reportJson();
    }
    return r;
}

class AutoplayTenMinutes : public ::testing::Test {
protected:
    static void SetUpTestSuite() { first_ = new PlayedRun(play(newGame(600))); }
    static void TearDownTestSuite() {
        delete first_;
        first_ = nullptr;
    }
    static PlayedRun* first_;
};
PlayedRun* AutoplayTenMinutes::first_ = nullptr;

TEST_F(AutoplayTenMinutes, SellsWhatACarefulPersonSellsAndEndsWithMoney) {
    const PlayedRun& r = *first_;
    ASSERT_EQ(r.rc, 0);
    ASSERT_TRUE(r.player);
    EXPECT_EQ(r.scene, 2) << "a new game opens the first shop";
    Sample f = r.player->current();
    EXPECT_GE(f.productsSold, kProductsInTenMinutes);
    EXPECT_GT(f.balance, 0);
    // Products sold were bought, and every sale pays notes that were then collected.
    EXPECT_GE(f.itemsBought, f.productsSold);
    EXPECT_GE(f.notesCollected, f.productsSold);
    EXPECT_LE(r.player->longestStall(), kLongestStall) << "stood still with work to do";
}

TEST_F(AutoplayTenMinutes, ReportHoldsOneSampleAMinuteAndTheFinalFigures) {
    const PlayedRun& r = *first_;
    nlohmann::json j = nlohmann::json::parse(r.report);
    ASSERT_EQ(j["samples"].size(), 10u);
    int lastSold = -1;
    for (size_t i = 0; i < 10; ++i) {
        const auto& s = j["samples"][i];
        EXPECT_NEAR(s["t"].get<double>(), 60.0 * double(i + 1), 0.02);
        EXPECT_GE(s["productsSold"].get<int>(), lastSold);
        EXPECT_GT(s["productsSold"].get<int>(), 0) << "a sale in every minute, the first included";
        lastSold = s["productsSold"].get<int>();
        for (const char* k : {"balance", "itemsBought", "notesCollected", "carried", "longestStall"})
            EXPECT_TRUE(s.contains(k)) << k;
    }
    Sample f = r.player->current();
    EXPECT_EQ(j["final"]["productsSold"].get<int>(), f.productsSold);
    EXPECT_EQ(j["final"]["balance"].get<int>(), f.balance);
}

TEST_F(AutoplayTenMinutes, SameSeedGivesTheSameReport) {
    PlayedRun again = play(newGame(600));
    ASSERT_EQ(again.rc, 0);
    EXPECT_EQ(again.report, first_->report);
}

// The zones of a shipped scene as the level designer priced them: saveName -> MoneyForBuy.
std::map<std::string, int> shippedZones(const std::string& scene) {
    const char* src = std::getenv("SF_SOURCE_DIR");
    std::ifstream in(std::string(src ? src : ".") + "/content/" + scene);
    nlohmann::json j = nlohmann::json::parse(in);
    std::map<std::string, int> zones;
    std::function<void(const nlohmann::json&)> visit = [&](const nlohmann::json& o) {
        for (const auto& c : o.value("components", nlohmann::json::array()))
            if (c.contains("saveName") && c.contains("MoneyForBuy"))
                zones[c["saveName"].get<std::string>()] = c["MoneyForBuy"].get<int>();
        for (const auto& k : o.value("children", nlohmann::json::array())) visit(k);
    };
    for (const auto& o : j["objects"]) visit(o);
    return zones;
}

// The whole game's autoplay from a new game: it grows the first shop through every zone,
// completes it inside the first shop's target window and goes on into the second.
TEST(AutoplayWholeGame, CompletesTheFirstShopBuyingEveryZoneOnce) {
    PlayedRun r = play(newGame(660, 3), true);
    ASSERT_EQ(r.rc, 0);
    nlohmann::json j = nlohmann::json::parse(r.report);
    ASSERT_GE(j["shops"].size(), 1u);
    const auto& shop = j["shops"][0];
    EXPECT_EQ(shop["scene"], 2);
    ASSERT_FALSE(shop["completed"].is_null()) << "the first shop was not completed in 11 minutes";
    const double completed = shop["completed"].get<double>();
    EXPECT_GE(completed, 6 * 60.0);
    EXPECT_LE(completed, 10 * 60.0);
    EXPECT_EQ(j["shops"].size(), 2u) << "the next shop opened after the panel's button";
    EXPECT_EQ(r.scene, 3);

    // Every zone of the shop bought once at its shipped price, in time order, the last one
    // (the grand opening) at the completion.
    const std::map<std::string, int> zones = shippedZones("scenes/shop1.json");
    std::map<std::string, int> paid;
    double last = 0;
    for (const auto& z : shop["zones"]) {
        const std::string key = z["saveName"];
        EXPECT_TRUE(paid.emplace(key, z["price"].get<int>()).second) << key << " bought twice";
        EXPECT_GE(z["t"].get<double>(), last) << key;
        last = z["t"].get<double>();
    }
    EXPECT_EQ(paid, zones);
    EXPECT_GE(completed, last);
    EXPECT_LE(completed, last + 2.0) << "the level completes as the grand opening is paid";
    for (const auto& u : shop["upgrades"]) {
        EXPECT_GT(u["price"].get<int>(), 0);
        EXPECT_GE(u["level"].get<int>(), 1);
    }
    // Spending never takes the wallet below zero, and income covers what was spent. In the next
    // shop, opened with whatever the grand opening left, one seller may be bought on credit when
    // nothing else can earn.
    for (const auto& s : j["samples"])
        EXPECT_GE(s["balance"].get<int>(), s["t"].get<double>() <= completed ? 0 : -5) << s["t"];
    int spent = 0;
    for (const auto& [k, price] : paid) spent += price;
    for (const auto& u : shop["upgrades"]) spent += u["price"].get<int>();
    EXPECT_GE(shop["income"].get<int>(), spent);
    EXPECT_GT(shop["incomePerMinute"].get<double>(), 0);
    EXPECT_LE(shop["longestStall"].get<double>(), 5.0) << "standing in a zone or a scene load is no stall";
}

// A shop opened with an empty wallet (the starting money long spent, the last shop's grand
// opening paid to the unit): the first seller is bought on credit, and the loop pays it back.
TEST(AutoplayEmptyWallet, TheShopGetsGoingOnCredit) {
    test::TempDir dir;
    {
        auto prefs = PreferenceStore::openFile(dir.at("prefs.db"), nullptr);
        ASSERT_TRUE(prefs);
        prefs->setInt(game::PrefKeys::Level, 3);
        prefs->setInt(game::PrefKeys::baslangicpara, 1);
        prefs->setInt(game::PrefKeys::Score, 0);
    }
    SimOptions o = newGame(180);
    o.session.prefsFile = dir.at("prefs.db");
    PlayedRun r = play(o);
    ASSERT_EQ(r.rc, 0);
    ASSERT_TRUE(r.player);
    EXPECT_GT(r.player->current().productsSold, 5) << r.player->summary();
    EXPECT_GT(r.player->current().balance, 0);
    const nlohmann::json report = nlohmann::json::parse(r.report);
    for (const auto& s : report["samples"]) EXPECT_GE(s["balance"].get<int>(), -5) << s["t"];
}

// The report file as `--report` writes it, and a file that cannot be written.
TEST(AutoplayReport, WrittenToTheNamedFileOrFailsWithStatusOne) {
    test::TempDir dir;
    app::installGame();
    {
        Simulation sim(newGame(2));
        AutoplayOptions ap;
        ap.progress = nullptr;
        ap.reportFile = dir.at("report.json");
        ASSERT_EQ(runAutoplay(sim, ap), 0);
        nlohmann::json j = nlohmann::json::parse(dir.read("report.json"));
        EXPECT_TRUE(j["samples"].empty());
        ASSERT_EQ(j["shops"].size(), 1u) << "the first shop opens in the first two seconds";
        EXPECT_TRUE(j["shops"][0]["completed"].is_null());
        EXPECT_NEAR(j["final"]["t"].get<double>(), 2.0, 0.02);
    }
    Simulation sim(newGame(1));
    AutoplayOptions ap;
    ap.progress = nullptr;
    ap.reportFile = dir.at("no/such/folder/report.json");
    EXPECT_EQ(runAutoplay(sim, ap), 1);
}

// Handing over: the joystick goes back to the person and the autoplayer stops steering.
TEST(AutoplayHandOver, ReleasesTheJoystick) {
    app::installGame();
    Simulation sim(newGame(0));
    ASSERT_EQ(sim.setup(), 0);
    Autoplayer player(sim.runtime());
    player.addShopTasks();
    for (int i = 0; i < 180; ++i) {  // the wallet is filled 2 s in
        player.beforeFrame();
        sim.step();
        player.afterFrame();
    }
    EXPECT_TRUE(sim.runtime().input().stickOverride);
    EXPECT_FALSE(player.currentGoal().empty()) << "the first seller waits at a new game";
    player.release();
    EXPECT_FALSE(sim.runtime().input().stickOverride);
    sim.runtime().input().stick = {0.5f, 0};
    player.beforeFrame();
    EXPECT_FALSE(sim.runtime().input().stickOverride);
    EXPECT_FLOAT_EQ(sim.runtime().input().stick.x, 0.5f);
}

// --profile on the shipped first shop: one row per frame, every section's per-frame times, a
// summary that agrees with them, and status 1 when the file cannot be written.
TEST(AutoplayProfile, WritesEveryFrameBySectionAndItsSummary) {
    test::TempDir dir;
    app::installGame();
    {
        SimOptions o = newGame(5);
        o.profileFile = dir.at("profile.json");
        Simulation sim(o);
        AutoplayOptions ap;
        ap.progress = nullptr;
        ASSERT_EQ(runAutoplay(sim, ap), 0);
    }
    const nlohmann::json j = nlohmann::json::parse(dir.read("profile.json"));
    ASSERT_EQ(j["frames"].get<int>(), 300);
    const nlohmann::json& perFrame = j["per_frame_us"];
    const std::vector<double> total = perFrame["total"].get<std::vector<double>>();
    ASSERT_EQ(total.size(), 300u);
    std::vector<double> sum(total.size(), 0.0);
    for (const std::string section : {"scene", "hooks", "routines", "timers", "physics", "navigation", "animators",
                                      "tweens", "interface", "destruction", "other", "autoplay"}) {
        const std::vector<double> v = perFrame[section].get<std::vector<double>>();
        ASSERT_EQ(v.size(), total.size()) << section;
        for (size_t i = 0; i < v.size(); ++i) sum[i] += v[i];
        double most = 0;
        for (double x : v) most = std::max(most, x);
        EXPECT_NEAR(j["summary"][section]["max_us"].get<double>(), most, 1e-6) << section;
    }
    for (size_t i = 0; i < total.size(); ++i) EXPECT_NEAR(sum[i], total[i], 0.01) << "frame " << i;
    // The shop's own work shows where it happens: the shop scene opens in a frame, its
    // customers walk, the interface lays out, the autoplayer reads and steers.
    for (const char* busy : {"scene", "hooks", "physics", "navigation", "animators", "interface", "autoplay"})
        EXPECT_GT(j["summary"][busy]["max_us"].get<double>(), 0.0) << busy;
    const nlohmann::json& t = j["summary"]["total"];
    EXPECT_LE(t["p50_us"].get<double>(), t["p99_us"].get<double>());
    EXPECT_LE(t["p99_us"].get<double>(), t["max_us"].get<double>());
    EXPECT_NEAR(t["max_us"].get<double>(), *std::max_element(total.begin(), total.end()), 1e-6);

    SimOptions bad = newGame(0.1);
    bad.profileFile = dir.at("no/such/folder/profile.json");
    Simulation sim(bad);
    EXPECT_EQ(sim.run(), 1);
}

}  // namespace
}  // namespace sf::autoplay
