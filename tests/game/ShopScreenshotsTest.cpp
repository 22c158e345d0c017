// Every shipped shop in the window under a virtual display: a picture at the start of a new
// game and one after five minutes of autoplay (played without drawing up to there). The
// pictures go to the build folder; with SF_UPDATE_DOCS=1 they also replace docs/shops/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/PrefKeys.h"
#include "platform/render/Image.h"
#include "platform/store/PreferenceStore.h"

namespace {

std::string env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

// Pixels within `tol` of a colour in a rectangle.
int near(const sf::render::Image& img, int x0, int y0, int x1, int y1, int r, int g, int b, int tol = 16) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &img.rgba[size_t(y * img.width + x) * 4];
            if (std::abs(p[0] - r) < tol && std::abs(p[1] - g) < tol && std::abs(p[2] - b) < tol) ++n;
        }
    return n;
}

TEST(ShopScreenshots, EachShopAtTheStartAndAfterFiveMinutesOfAutoplay) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no virtual display";
    const std::string src = env("SF_SOURCE_DIR", SF_GAME_SOURCE_DIR), bin = env("SF_BINARY_DIR", SF_GAME_BINARY_DIR);
    const std::string exe = bin + "/app/shopfloor/shopfloor";
    const std::string dir = bin + "/tests/game/shop_screenshots";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const bool updateDocs = env("SF_UPDATE_DOCS", "0") == std::string("1");

    struct Shot {
        const char* name;
        const char* extra;
        double at;
    };
    const Shot shots[] = {{"start", "", 4}, {"five-minutes", " --autoplay --skip-to 300", 300}};
    for (int shop = 1; shop <= 3; ++shop) {
        for (const Shot& s : shots) {
            SCOPED_TRACE("shop " + std::to_string(shop) + " " + s.name);
            const std::string tag = "shop" + std::to_string(shop) + "-" + s.name;
            const std::string prefs = dir + "/" + tag + ".db";
            // A new game on that shop: the level counter names its build index.
            sf::PreferenceStore::openFile(prefs, nullptr)->setInt(sf::game::PrefKeys::Level, shop + 1);
            const std::string out = dir + "/" + tag + ".png";
            const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME=" + dir + " xvfb-run -a -n 300 -s '-screen 0 1280x1024x24' " +
                                    exe + " play --content " + src + "/content --prefs " + prefs + s.extra +
                                    " --screenshot-at " + std::to_string(s.at) + " " + out + " --quit-after " +
                                    std::to_string(s.at + 0.05) + " > " + dir + "/" + tag + ".log 2>&1";
            const int rc = std::system(cmd.c_str());
            if (!std::filesystem::exists(out)) {
                // Only a machine without a window is a reason to skip; a run that ended otherwise fails.
                std::ifstream in(dir + "/" + tag + ".log");
                const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                if (log.find("cannot open the window") != std::string::npos ||
                    log.find("cannot start the renderer") != std::string::npos || log.find("no display") != std::string::npos)
                    GTEST_SKIP() << "no window could be opened here (" << rc << ")";
                FAIL() << tag << ": no picture (" << rc << "):\n" << log;
            }
            EXPECT_EQ(rc, 0);
            sf::render::Image img;
            ASSERT_TRUE(sf::render::loadImage(out, img));
            ASSERT_EQ(img.width, 540);
            ASSERT_EQ(img.height, 960);
            // The money pill (white, top left) and the level pill (violet, top middle).
            EXPECT_GT(near(img, 20, 30, 180, 80, 255, 255, 255), 2000) << "money pill";
            EXPECT_GT(near(img, 215, 30, 355, 80, 0x5b, 0x6c, 0xff, 40), 2000) << "level pill";
            if (updateDocs) {
                std::filesystem::create_directories(src + "/docs/shops");
                std::filesystem::copy_file(out, src + "/docs/shops/" + tag + ".png",
                                           std::filesystem::copy_options::overwrite_existing);
            }
        }
    }
}

}  // namespace
