// The shipped shops under autoplay stay off the heap once they are warm: after a warm-up minute
// of game time, five game minutes of frames allocate nothing, in the game and in the
// autoplayer. Each shop opens from the boot scene on a save whose level counter names it, as a
// player reaches it. A failure prints the count of every game minute and the most frequent
// call stacks of the allocations.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/shopfloor/Install.h"
#include "autoplay/Autoplayer.h"
#include "platform/sim/Simulation.h"
#include "platform/store/PreferenceStore.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/AllocationStacks.h"
#include "tests/support/TempDir.h"

namespace sf::autoplay {
namespace {

constexpr int kFps = 60;
constexpr int kWarmUpSeconds = 60;
constexpr int kCountedMinutes = 5;

struct ShopCase {
    const char* name;
    int level;  // the save's level counter: 2 the first shop, 3 the second, 4 the third
};
// Printed by name, so the test's name is the same in every build.
void PrintTo(const ShopCase& c, std::ostream* os) { *os << c.name; }

SimOptions gameOn(const std::string& save) {
    SimOptions o;
    const char* src = std::getenv("SF_SOURCE_DIR");
    o.session.contentDir = std::string(src ? src : ".") + "/content";
    o.session.prefsFile = save;
    o.session.seed = 1;
    o.fps = kFps;
    return o;  // scene -1: from the boot scene, which opens the shop the save names
}

struct Minute {
    long game = 0;
    long autoplay = 0;
};

class SteadyShopFrames : public ::testing::TestWithParam<ShopCase> {};

TEST_P(SteadyShopFrames, AllocateNothingAfterTheWarmUpMinute) {
    const ShopCase& shop = GetParam();
    app::installGame();
    test::TempDir dir("sf_steady");
    const std::string save = dir.at("prefs.db");
    {
        std::string note;
        auto prefs = PreferenceStore::openFile(save, &note);
        ASSERT_TRUE(prefs) << note;
        prefs->setInt("Level", shop.level);
    }

    Simulation sim(gameOn(save));
    ASSERT_EQ(sim.setup(), 0);
    Autoplayer player(sim.runtime());
    player.addShopTasks();

    std::vector<Minute> minutes(kCountedMinutes);
    Minute* now = nullptr;  // the minute being counted; none during the warm-up
    auto around = [&](auto&& work) {
        const long before = test::allocationCount();
        work();
        if (now) now->autoplay += test::allocationCount() - before;
    };
    sim.beforeFrame = [&](Simulation&) { around([&] { player.beforeFrame(); }); };
    sim.afterFrame = [&](Simulation&) { around([&] { player.afterFrame(); }); };

    for (int f = 0; f < kWarmUpSeconds * kFps; ++f) sim.step();
    const int soldBefore = player.current().productsSold;
    auto stacks = std::make_unique<test::AllocationStacks>();
    stacks->start();
    for (Minute& m : minutes) {
        now = &m;
        const long before = test::allocationCount();
        for (int f = 0; f < 60 * kFps; ++f) sim.step();
        m.game = test::allocationCount() - before - m.autoplay;
    }
    now = nullptr;
    stacks->stop();
    sim.beforeFrame = nullptr;
    sim.afterFrame = nullptr;

    // Still the shop it opened on, and played: an idle shop would prove nothing.
    EXPECT_EQ(sim.runtime().activeSceneIndex(), shop.level);  // the build list holds the shops from 2 on
    EXPECT_GT(player.current().productsSold, soldBefore) << shop.name;

    long total = 0;
    std::string table;
    for (size_t i = 0; i < minutes.size(); ++i) {
        total += minutes[i].game + minutes[i].autoplay;
        table += "  minute " + std::to_string(i + 2) + ": game " + std::to_string(minutes[i].game) +
                 ", autoplayer " + std::to_string(minutes[i].autoplay) + "\n";
    }
    EXPECT_EQ(total, 0) << shop.name << ", allocations per game minute after the warm-up:\n" << table;
    if (total != 0) stacks->print(12);
}

INSTANTIATE_TEST_SUITE_P(ShippedShops, SteadyShopFrames,
                         ::testing::Values(ShopCase{"first shop", 2}, ShopCase{"second shop", 3},
                                           ShopCase{"third shop", 4}),
                         [](const ::testing::TestParamInfo<ShopCase>& i) {
                             std::string n;
                             for (const char* c = i.param.name; *c; ++c) n += *c == ' ' ? '_' : *c;
                             return n;
                         });

}  // namespace
}  // namespace sf::autoplay
