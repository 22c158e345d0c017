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
#include <unistd.h>

#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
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

// The demo's screenshot with the given smoothing ("off", "edge"), or empty without a display.
// `window` ("WxH") sizes the window instead of the view's own size.
Image demoShot(const std::string& mode, int display, std::string& log, const std::string& window = {}) {
    const std::filesystem::path dir = ::testing::TempDir();
    // Named for the display and the process too: the tests that take shots run side by side
    // (ctest -j, other checkouts) and would read each other's pictures.
    const std::string name =
        "render_demo_" + mode + "_" + std::to_string(display) + "_" + std::to_string(::getpid());
    const std::string out = (dir / (name + ".png")).string();
    log = (dir / (name + ".log")).string();
    std::filesystem::remove(out);
    const std::string xvfb = findProgram("xvfb-run");
    if (xvfb.empty()) return {};
    run("ASAN_OPTIONS=detect_leaks=0 '" + xvfb + "' -a -n " + std::to_string(display) +
        " -s '-screen 0 1280x1024x24' '" + SF_RENDER_DEMO_PATH + "' '" + out + "' --frames 2 --aa " + mode +
        (window.empty() ? "" : " --window " + window) + " >'" + log + "' 2>&1");
    Image img;
    if (!loadImage(out, img)) return {};
    std::filesystem::remove(out);
    return img;
}

bool logSays(const std::string& log, const std::string& words) {
    FILE* f = std::fopen(log.c_str(), "r");
    if (!f) return false;
    char line[512];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) found = std::string(line).find(words) != std::string::npos;
    std::fclose(f);
    return found;
}

// The edge filter softens the 3D view's edges and nothing else: flat colour stays as it is,
// the picture does not move, and the interface drawn after it is untouched.
TEST(RenderDemo, EdgeFilterSmoothsTheSceneAndLeavesTheInterface) {
    std::string offLog, edgeLog;
    const Image off = demoShot("off", 330, offLog);
    const Image edge = demoShot("edge", 331, edgeLog);
    if (off.rgba.empty() && edge.rgba.empty()) GTEST_SKIP() << "no virtual display";
    ASSERT_FALSE(off.rgba.empty()) << offLog;
    ASSERT_FALSE(edge.rgba.empty()) << edgeLog;
    EXPECT_TRUE(logSays(offLog, "smoothing off"));
    EXPECT_TRUE(logSays(edgeLog, "smoothing edge"));
    ASSERT_EQ(off.width, edge.width);
    ASSERT_EQ(off.height, edge.height);

    auto inside = [](const Rect& r, int x, int y) {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        return fx >= r.x && fx < r.x + r.w && fy >= r.y && fy < r.y + r.h;
    };
    const Rect panelInside{demo::kTopPanel.x + 24, demo::kTopPanel.y + 10, demo::kTopPanel.w - 48, demo::kTopPanel.h - 20};
    const Rect buttonInside{demo::kButton.x + 30, demo::kButton.y + 8, demo::kButton.w - 60, demo::kButton.h - 16};
    int changed = 0, far = 0, uiChanged = 0, total = 0;
    double sum = 0;
    for (int y = 0; y < off.height; ++y)
        for (int x = 0; x < off.width; ++x) {
            const size_t i = (static_cast<size_t>(y) * off.width + x) * 4;
            int d = 0;
            for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(int(off.rgba[i + k]) - int(edge.rgba[i + k])));
            // Inside the opaque panels, clear of their rounded corners (which blend over
            // the scene and so show its smoothing).
            if (inside(panelInside, x, y) || inside(buttonInside, x, y)) {
                uiChanged += d > 0;
                continue;
            }
            ++total;
            sum += d;
            changed += d > 2;
            far += d > 96;
        }
    EXPECT_EQ(uiChanged, 0) << "the interface is drawn after the filter";
    EXPECT_GT(changed, total / 500) << "edges are softened";
    EXPECT_LT(changed, total / 4) << "flat colour stays as it is";
    EXPECT_LT(sum / total, 3.0) << "a shifted or discoloured picture differs everywhere";
    EXPECT_LT(far, total / 200) << "nothing turns into another colour";
}

// A window wider than the portrait view shows bars left and right in the bar colour, in
// every smoothing mode, whatever the frame before left there; the view between them is the
// scene.
TEST(RenderDemo, ViewIsLetterboxedBetweenBarsInAWideWindow) {
    const Color bar = RendererConfig{}.letterboxColor;
    int display = 332;
    for (const char* mode : {"off", "edge", "msaa"}) {
        SCOPED_TRACE(mode);
        std::string log;
        const Image img = demoShot(mode, display++, log, "900x600");
        if (img.rgba.empty()) GTEST_SKIP() << "no virtual display";
        ASSERT_EQ(img.width, 900);
        ASSERT_EQ(img.height, 600);
        // The view keeps its aspect: 600 high, so 600 * kWidth / kHeight wide, centred.
        const float viewW = 600.f * demo::kWidth / demo::kHeight, side = (900.f - viewW) / 2;
        for (const Rect& r : {Rect{0, 0, side - 2, 600}, Rect{900 - side + 2, 0, side - 2, 600}}) {
            const Stats s = regionStats(img, r, bar, 1.5f / 255);
            EXPECT_EQ(s.matching, s.total) << "bar at x " << r.x;
        }
        const Stats view = regionStats(img, {side + 2, 0, viewW - 4, 600}, bar, 1.5f / 255);
        EXPECT_LT(view.matching, view.total / 20);
        EXPECT_GT(view.distinct, 1000);
    }
}

}  // namespace
