// Plays the shipped first shop in a virtual display up to its completion (the player stands in
// the last zone with money to pay) and checks the picture: the leaderboard with the
// highlighted player row above the level panel, and the prize picture filled a quarter from
// the bottom inside its silhouette.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/PrefKeys.h"
#include "platform/render/Image.h"
#include "platform/store/PreferenceStore.h"

namespace {

std::string env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

TEST(CompletionWindow, LeaderboardAndPrizeAppearOnTheLevelPanel) {
    const std::string src = env("SF_SOURCE_DIR", SF_GUIDANCE_SOURCE_DIR);
    const std::string bin = env("SF_BINARY_DIR", SF_GUIDANCE_BINARY_DIR);
    const std::string exePath = bin + "/app/shopfloor/shopfloor";
    ASSERT_TRUE(std::filesystem::exists(exePath)) << exePath;
    const std::string dir = bin + "/tests/guidance/completion_window";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string out = dir + "/shot.png";
    {
        // Every zone before the last one bought in an earlier run and the last one paid but
        // for its final step (paying goes a step a frame, and a software-drawn window runs at
        // a few frames a second), with money to spare.
        auto store = sf::PreferenceStore::openFile(dir + "/prefs.db", nullptr);
        for (const char* zone : {"Shop1EastWing", "Shop1Washer2", "Shop1SellDesk2", "PaletSistemi", "Shop1Worker",
                                 "Shop1Decor"})
            store->setInt(zone, 1);
        store->setInt("Shop1GrandOpeningmfb", 10);
        store->setInt(sf::game::PrefKeys::Score, 100000);
        store->setInt(sf::game::PrefKeys::baslangicpara, 1);
    }
    // The player steps into the last zone: 1 s of holding and the last step, then the panel,
    // the prize's count (2.6 s) and the board's (4 s).
    std::ofstream(dir + "/input.json") << R"([{"t": 3.5, "place": {"object": "Player", "position": [4.8, 0, -5.6]}}])";
    const std::string args = " play --content " + src + "/content --prefs " + dir + "/prefs.db --input " + dir +
                             "/input.json --screenshot-at 10 " + out + " --quit-after 10.1";
    const std::string exe = "ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME=" + dir + " " + exePath;
    std::string tried;
    int rc = -1;
    // Display numbers from 240 up, away from the other window tests' (from 99), which run at
    // the same time and would race this one for a free number.
    if (std::system("command -v xvfb-run >/dev/null 2>&1") == 0) {
        rc = std::system(("xvfb-run -a -n 240 -s '-screen 0 1280x1024x24' env " + exe + args + " >/dev/null").c_str());
        tried += "xvfb-run: " + std::to_string(rc) + "; ";
    }
    if (!std::filesystem::exists(out)) {
        rc = std::system(("env DISPLAY=:sf-offscreen SDL_VIDEODRIVER=offscreen " + exe + args + " >/dev/null").c_str());
        tried += "offscreen: " + std::to_string(rc);
    }
    if (!std::filesystem::exists(out)) GTEST_SKIP() << "no way to open a window here (" << tried << ")";
    EXPECT_EQ(rc, 0);

    sf::render::Image img;
    ASSERT_TRUE(sf::render::loadImage(out, img));
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);
    // Pixels near a colour in a band of rows.
    auto count = [&](int y0, int y1, int r, int g, int b) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < img.width; ++x) {
                const uint8_t* p = &img.rgba[size_t(y * img.width + x) * 4];
                if (std::abs(p[0] - r) < 14 && std::abs(p[1] - g) < 14 && std::abs(p[2] - b) < 14) ++n;
            }
        return n;
    };
    // Half a canvas unit per pixel: the player's row (880 x 104 at canvas y 345) covers rows
    // 282..333 in orange; the board's rows around it are pale.
    EXPECT_GT(count(285, 330, 0xff, 0xb2, 0x2c), 12000) << "the highlighted player row";
    EXPECT_GT(count(180, 280, 0xf3, 0xf5, 0xfb), 10000) << "invented rows above it";
    // The prize (340 x 340 at canvas y -175: rows 482..652): the teddy's fur below, the grey
    // silhouette above the quarter line.
    EXPECT_GT(count(615, 652, 196, 128, 72), 600) << "the revealed bottom quarter";
    EXPECT_EQ(count(482, 600, 196, 128, 72), 0) << "nothing revealed above it";
    EXPECT_GT(count(482, 600, 118, 126, 146), 3000) << "the silhouette";
}

}  // namespace
