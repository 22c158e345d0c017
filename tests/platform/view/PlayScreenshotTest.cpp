// Runs `shopfloor play` on the test content in a virtual display and checks the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/render/Image.h"

namespace sf {
namespace {

// ctest sets these; the compiled-in folders serve a direct run of the binary.
std::string env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

struct Region {
    double r = 0, g = 0, b = 0;
};
Region meanColour(const render::Image& img, int y0, int y1) {
    Region m;
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = &img.rgba[size_t(y * img.width + x) * 4];
            m.r += p[0];
            m.g += p[1];
            m.b += p[2];
            ++n;
        }
    m.r /= double(n);
    m.g /= double(n);
    m.b /= double(n);
    return m;
}

TEST(PlayScreenshot, SceneAndInterfaceAppear) {
    const std::string src = env("SF_SOURCE_DIR", SF_VIEW_SOURCE_DIR), bin = env("SF_BINARY_DIR", SF_VIEW_BINARY_DIR);
    const std::string exePath = bin + "/app/shopfloor/shopfloor";
    ASSERT_TRUE(std::filesystem::exists(exePath)) << exePath;
    const std::string out = bin + "/tests/platform/view/play_screenshot.png";
    std::filesystem::remove(out);
    const std::string prefs = bin + "/tests/platform/view/play_prefs.db";
    std::filesystem::remove(prefs);
    // The window appends purchases to the player's tracking file; keep it in the build folder.
    const std::string data = bin + "/tests/platform/view/play_data";
    std::filesystem::remove_all(data);
    const std::string args = " play --content " + src + "/tests/platform/view/content --prefs " + prefs +
                             " --screenshot-at 0.5 " + out + " --quit-after 0.6";

    // Mesa, X and D-Bus keep allocations for the life of the process (some in drivers loaded
    // at run time, which no suppression can name), so the child's leak report says nothing
    // about this code; the in-process tests keep leak checking on.
    const std::string exe = "ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME=" + data + " " + exePath;
    // A virtual X display first; SDL's offscreen driver (EGL, no X) when xvfb-run is missing.
    std::string tried;
    int rc = -1;
    if (std::system("command -v xvfb-run >/dev/null 2>&1") == 0) {
        rc = std::system(("xvfb-run -a -n 120 -s '-screen 0 1280x1024x24' env " + exe + args).c_str());
        tried += "xvfb-run: " + std::to_string(rc) + "; ";
    }
    if (!std::filesystem::exists(out)) {
        rc = std::system(("env DISPLAY=:sf-offscreen SDL_VIDEODRIVER=offscreen " + exe + args).c_str());
        tried += "offscreen: " + std::to_string(rc);
    }
    if (!std::filesystem::exists(out)) GTEST_SKIP() << "no way to open a window here (" << tried << ")";
    EXPECT_EQ(rc, 0);

    render::Image img;
    ASSERT_TRUE(render::loadImage(out, img));
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);

    std::set<uint32_t> colours;
    for (size_t i = 0; i < img.rgba.size(); i += 4)
        colours.insert(uint32_t(img.rgba[i]) << 16 | uint32_t(img.rgba[i + 1]) << 8 | img.rgba[i + 2]);
    EXPECT_GT(colours.size(), 200u) << "a lit, shaded scene has many colours";

    // The top bar (240 canvas units = 120 px at this width) is the interface's dark navy; the
    // middle of the view is the lit floor and boxes.
    const Region bar = meanColour(img, 10, 60);
    const Region world = meanColour(img, 350, 650);
    EXPECT_LT(bar.r + bar.g + bar.b, 0.6 * (world.r + world.g + world.b));
    EXPECT_GT(bar.b, bar.r + 20) << "navy bar";
    // The bar's title text is white: its region holds bright pixels among the navy.
    int bright = 0;
    for (int y = 10; y < 110; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = &img.rgba[size_t(y * img.width + x) * 4];
            if (p[0] > 220 && p[1] > 220 && p[2] > 220) ++bright;
        }
    EXPECT_GT(bright, 100) << "title text";

    // The price tag standing on the floor (a world-space canvas: purple panel, white price,
    // green bar) appears in the 3D region, below the top bar.
    int tagX0 = img.width, tagX1 = -1, tagY0 = img.height, tagY1 = -1, purple = 0;
    auto px = [&](int x, int y) { return &img.rgba[size_t(y * img.width + x) * 4]; };
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = px(x, y);
            if (std::abs(p[0] - 0x8e) < 12 && std::abs(p[1] - 0x44) < 12 && std::abs(p[2] - 0xad) < 12) {
                ++purple;
                tagX0 = std::min(tagX0, x);
                tagX1 = std::max(tagX1, x);
                tagY0 = std::min(tagY0, y);
                tagY1 = std::max(tagY1, y);
            }
        }
    ASSERT_GT(purple, 4000) << "the price tag's panel";
    EXPECT_GT(tagY0, 130) << "in the 3D view, not the interface bar";
    EXPECT_LT(tagY1, 700);
    int priceText = 0, fillBar = 0;
    for (int y = tagY0; y <= tagY1; ++y)
        for (int x = tagX0; x <= tagX1; ++x) {
            const uint8_t* p = px(x, y);
            if (p[0] > 220 && p[1] > 220 && p[2] > 220) ++priceText;
            if (std::abs(p[0] - 0x2e) < 12 && std::abs(p[1] - 0xcc) < 12 && std::abs(p[2] - 0x71) < 12) ++fillBar;
        }
    EXPECT_GT(priceText, 150) << "the price on the tag";
    EXPECT_GT(fillBar, 300) << "the tag's fill bar";

    // The window turned the tracking file on.
    EXPECT_TRUE(std::filesystem::exists(data + "/shopfloor/tracking.jsonl"));
}

}  // namespace
}  // namespace sf
