// A paying game killed with SIGKILL at random moments: after every kill the save holds a
// balance and a remainder that agree, so no money is lost or made.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "platform/store/PreferenceStore.h"
#include "tests/unlocks/ZoneWorld.h"

using namespace sf;
using namespace sf::unlocktest;

TEST(ZoneKill, BalancePlusPaidAmountSurvivesAKillAtAnyTick) {
    ZoneWorld w;
    // A zone that pays one unit a frame for a long time, the player standing in it from the
    // first seconds.
    w.dir.write("content/scenes/zones.json", zoneLevel().replace(zoneLevel().find("\"MoneyForBuy\": 300"), 18,
                                                                 "\"MoneyForBuy\": 900000"));
    w.dir.write("script.json", R"([{"t": 3.2, "place": {"object": "Player", "position": [0, 0, 0]}}])");
    constexpr int kBalance = 1000000, kPrice = 900000;
    const std::string save = w.dir.at("save.db");
    {
        auto p = PreferenceStore::openFile(save, nullptr);
        p->setInt("Score", kBalance);
        p->setInt("baslangicpara", 1);
    }
    const std::string bin = std::string(std::getenv("SF_BINARY_DIR")) + "/app/shopfloor/shopfloor";
    std::mt19937 rng(7);
    int ticksSeen = 0;
    for (int round = 0; round < 6; ++round) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            execl(bin.c_str(), bin.c_str(), "sim", "--content", w.dir.at("content").c_str(), "--prefs", save.c_str(),
                  "--input", w.dir.at("script.json").c_str(), "--seconds", "100000", (char*)nullptr);
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(400 + rng() % 800));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended before the kill, status " << status;

        auto p = PreferenceStore::openFile(save, nullptr);
        const int balance = p->getInt("Score");
        const int paid = p->hasKey("zoneAmfb") ? kPrice - p->getInt("zoneAmfb") : 0;
        EXPECT_EQ(balance + paid, kBalance) << "round " << round;
        ticksSeen = paid;
    }
    EXPECT_GT(ticksSeen, 0);  // the kills did land while paying
}
