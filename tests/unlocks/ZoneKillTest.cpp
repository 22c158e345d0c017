// A paying game killed with SIGKILL at random moments: after every kill the save holds a
// balance and a remainder that agree, so no money is lost or made.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "platform/store/PreferenceStore.h"
#include "tests/unlocks/ZoneWorld.h"

using namespace sf;
using namespace sf::unlocktest;

TEST(ZoneKill, BalancePlusPaidAmountSurvivesAKillAtAnyTick) {
    ZoneWorld w;
    // A zone that pays one unit a frame, the player standing in it from the first seconds.
    w.dir.write("content/scenes/zones.json", zoneLevel().replace(zoneLevel().find("\"MoneyForBuy\": 300"), 18,
                                                                 "\"MoneyForBuy\": 1000000"));
    w.dir.write("script.json", R"([{"t": 3.2, "place": {"object": "Player", "position": [0, 0, 0]}}])");
    constexpr int kBalance = 2000000, kPrice = 1000000;
    const std::string save = w.dir.at("save.db");
    const auto startPaying = [&] {
        for (const char* end : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(save + end);
        auto p = PreferenceStore::openFile(save, nullptr);
        p->setInt("Score", kBalance);
        p->setInt("zoneAmfb", kPrice);
        p->setInt("baslangicpara", 1);
    };
    startPaying();
    const std::string bin = std::string(std::getenv("SF_BINARY_DIR")) + "/app/shopfloor/shopfloor";
    std::mt19937 rng(7);
    const std::string log = w.dir.at("sim.log");
    int paidBefore = 0, killsWhilePaying = 0;
    for (int round = 0; round < 6; ++round) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            execl(bin.c_str(), bin.c_str(), "sim", "--content", w.dir.at("content").c_str(), "--prefs", save.c_str(),
                  "--input", w.dir.at("script.json").c_str(), "--seconds", "1000000", (char*)nullptr);
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + rng() % 450));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended before the kill, status " << status << ":\n"
                                         << w.dir.read("sim.log");

        int paid = 0;
        {
            auto p = PreferenceStore::openFile(save, nullptr);
            const int balance = p->getInt("Score");
            paid = p->hasKey("zoneAmfb") ? kPrice - p->getInt("zoneAmfb") : 0;
            EXPECT_EQ(balance + paid, kBalance) << "round " << round;
        }
        if (paid > paidBefore && paid < kPrice) ++killsWhilePaying;
        paidBefore = paid;
        // A headless run of this small level pays a few hundred thousand units a second: the
        // game starts again from a full price before the zone could finish within a round, so
        // every round's kill can land while it pays.
        if (kPrice - paid < kPrice / 2) {
            startPaying();
            paidBefore = 0;
        }
    }
    EXPECT_GT(killsWhilePaying, 0);
}
