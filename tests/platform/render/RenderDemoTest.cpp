// Runs the render demo on a virtual display and checks its screenshot: the real window,
// GL context, shaders, shadows, text and 2D layer end to end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_set>

#include <sys/wait.h>

#include "platform/render/Image.h"
#include "platform/render/demo/DemoLayout.h"

using namespace sf;
using namespace sf::render;

namespace {

std::string findProgram(const char* name) {
    std::string cmd = std::string("command -v ") + name + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    char buf[512] = {};
    std::string out = fgets(buf, sizeof buf, p) ? buf : "";
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

int run(const std::string& cmd) {
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Stats {
    Color mean;
    int matching = 0;  // pixels within tolerance of the reference colour
    int total = 0;
    int distinct = 0;
};

Stats regionStats(const Image& img, const Rect& r, Color ref, float tolerance) {
    Stats s;
    std::unordered_set<std::uint32_t> colours;
    double sum[3] = {};
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
            const std::uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
            float c[3] = {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f};
            for (int k = 0; k < 3; ++k) sum[k] += c[k];
            if (std::fabs(c[0] - ref.r) < tolerance && std::fabs(c[1] - ref.g) < tolerance &&
                std::fabs(c[2] - ref.b) < tolerance)
                ++s.matching;
            colours.insert(p[0] | p[1] << 8 | p[2] << 16);
            ++s.total;
        }
    if (s.total) s.mean = {float(sum[0] / s.total), float(sum[1] / s.total), float(sum[2] / s.total)};
    s.distinct = static_cast<int>(colours.size());
    return s;
}

float colourDistance(Color a, Color b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

TEST(RenderDemo, ScreenshotShowsSceneTextAndPanels) {
    const std::string demoPath = SF_RENDER_DEMO_PATH;
    ASSERT_TRUE(std::filesystem::exists(demoPath)) << demoPath;
    const std::string out = (std::filesystem::path(::testing::TempDir()) / "render_demo_test.png").string();
    const std::string log = (std::filesystem::path(::testing::TempDir()) / "render_demo_test.log").string();
    std::filesystem::remove(out);

    // Mesa and X allocate for the life of the process; leak reports from them say nothing
    // about this code.
    const std::string env = "ASAN_OPTIONS=detect_leaks=0 ";
    const std::string args = " '" + demoPath + "' '" + out + "' --frames 4 >'" + log + "' 2>&1";
    std::string how;
    int rc = -1;
    if (std::string xvfb = findProgram("xvfb-run"); !xvfb.empty()) {
        how = "xvfb-run";
        rc = run(env + "'" + xvfb + "' -a -n 140 -s '-screen 0 1280x1024x24'" + args);
    }
    if (rc != 0) {
        // No X server: SDL's offscreen driver renders through EGL without one.
        int offscreen = run(env + "SDL_VIDEODRIVER=offscreen" + args);
        if (offscreen == 2 && how.empty()) GTEST_SKIP() << "neither xvfb-run nor SDL's offscreen video driver is usable";
        how += how.empty() ? "offscreen" : ", then offscreen";
        rc = offscreen;
    }
    ASSERT_EQ(rc, 0) << "render_demo failed (" << how << "), see " << log;

    // Hundreds of mesh instances and a hundred 2D quads must still be a handful of draws.
    int instances = 0, meshBatches = 0, quads = 0, uiBatches = 0, drawCalls = 0;
    {
        FILE* f = std::fopen(log.c_str(), "r");
        ASSERT_NE(f, nullptr);
        char line[512];
        while (std::fgets(line, sizeof line, f))
            std::sscanf(line, "render_demo: %d instances in %d mesh batches, %d 2D quads in %d batches, %d draw calls",
                        &instances, &meshBatches, &quads, &uiBatches, &drawCalls);
        std::fclose(f);
    }
    EXPECT_GT(instances, 300);
    EXPECT_LE(meshBatches, 8);
    EXPECT_GT(quads, 80);
    EXPECT_EQ(uiBatches, 1) << "panels, text and untextured 2D particles share the atlas";
    EXPECT_LE(drawCalls, 20);

    Image img;
    ASSERT_TRUE(loadImage(out, img)) << out;
    ASSERT_EQ(img.width, demo::kWidth);
    ASSERT_EQ(img.height, demo::kHeight);

    // A lit, shaded scene has thousands of colours; a blank or flat frame has a handful.
    Stats whole = regionStats(img, {0, 0, float(img.width), float(img.height)}, {}, 0);
    EXPECT_GT(whole.distinct, 2000);

    // The opaque panel is mostly its own colour, unlike the scene right below it.
    Rect panelInside{demo::kTopPanel.x + 24, demo::kTopPanel.y + 10, demo::kTopPanel.w - 48, demo::kTopPanel.h - 20};
    Stats panel = regionStats(img, panelInside, demo::kTopPanelColor, 0.03f);
    EXPECT_GT(panel.matching, panel.total / 2);
    Rect below{0, demo::kTopPanel.y + demo::kTopPanel.h + 40, float(img.width), 120};
    Stats scene = regionStats(img, below, demo::kTopPanelColor, 0.03f);
    EXPECT_LT(scene.matching, scene.total / 10);
    EXPECT_GT(colourDistance(panel.mean, scene.mean), 0.08f);

    // The title is dark anti-aliased text on the white panel.
    Stats title = regionStats(img, demo::kTitleArea, demo::kTitleColor, 0.08f);
    EXPECT_GT(title.matching, 400) << "solid text pixels";
    EXPECT_GT(title.distinct, 30) << "anti-aliased edges";

    // The button keeps its fill colour (lit 3D colours never match it exactly).
    Rect buttonInside{demo::kButton.x + 30, demo::kButton.y + 8, demo::kButton.w - 60, 12};
    Stats button = regionStats(img, buttonInside, demo::kButtonColor, 0.03f);
    EXPECT_GT(button.matching, button.total * 8 / 10);

    std::filesystem::remove(out);
    std::filesystem::remove(log);
}

}  // namespace
