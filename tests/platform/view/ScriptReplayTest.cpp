// An input script replays in the window exactly as in the headless run: `play --input` in a
// virtual display and `sim --input` write the same trace, line for line (the walk onto the
// practice floor's pick-up zone, its trigger contacts and the pick-ups included).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace sf {
namespace {

std::string env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (l.find("\"kind\": \"audio\"") == std::string::npos) out.push_back(l);  // the window's sound device
    return out;
}

TEST(ScriptReplay, TheWindowReplaysAScriptAsTheHeadlessRunDoes) {
    const std::string src = env("SF_SOURCE_DIR", SF_VIEW_SOURCE_DIR), bin = env("SF_BINARY_DIR", SF_VIEW_BINARY_DIR);
    const std::string exe = bin + "/app/shopfloor/shopfloor";
    test::TempDir dir;
    // From (0, 0, -1) up to the receiving pile's pick-up zone and a wait there while it picks up.
    dir.write("walk.json", R"([{"t": 0.3, "stick": [-0.6, 0.8]}, {"t": 1.55, "stick": null}])");
    const std::string common = " --content " + src + "/content --overlay " + src + "/tests/production/content --scene 0 --input " + dir.at("walk.json");
    const std::string sim = exe + " sim" + common + " --seconds 2.2 --prefs " + dir.at("sim.db") + " --trace " + dir.at("sim.jsonl");
    ASSERT_EQ(std::system(sim.c_str()), 0) << sim;

    const std::string play = "ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME=" + dir.at("data") + " " + exe + " play" + common +
                             " --quit-after 2.2 --prefs " + dir.at("play.db") + " --trace " + dir.at("play.jsonl") + " >/dev/null";
    std::string tried;
    int rc = -1;
    if (std::system("command -v xvfb-run >/dev/null 2>&1") == 0) {
        rc = std::system(("xvfb-run -a -n 180 -s '-screen 0 1280x1024x24' env " + play).c_str());
        tried += "xvfb-run: " + std::to_string(rc) + "; ";
    }
    if (!std::filesystem::exists(dir.at("play.jsonl"))) {
        rc = std::system(("env DISPLAY=:sf-offscreen SDL_VIDEODRIVER=offscreen " + play).c_str());
        tried += "offscreen: " + std::to_string(rc);
    }
    if (!std::filesystem::exists(dir.at("play.jsonl"))) GTEST_SKIP() << "no way to open a window here (" << tried << ")";
    EXPECT_EQ(rc, 0);

    const std::vector<std::string> headless = lines(dir.read("sim.jsonl")), window = lines(dir.read("play.jsonl"));
    // The walk reached the zone: its enter and the first pick-ups are in the trace.
    auto count = [](const std::vector<std::string>& ls, const std::string& what) {
        int n = 0;
        for (const std::string& l : ls) n += l.find(what) != std::string::npos;
        return n;
    };
    EXPECT_GE(count(headless, "\"phase\": \"enter\""), 1);
    EXPECT_GE(count(headless, "MaterialStackedEvent"), 3);
    EXPECT_EQ(window, headless);
}

// `play --record` writes what drove the window (here a script's stick, press, drag and release
// and a call) as a script with the run's seed; `sim --input` of that recording writes the
// window's trace again, line for line.
TEST(ScriptReplay, ARecordedWindowSessionReplaysHeadlessWithTheSameTrace) {
    const std::string src = env("SF_SOURCE_DIR", SF_VIEW_SOURCE_DIR), bin = env("SF_BINARY_DIR", SF_VIEW_BINARY_DIR);
    const std::string exe = bin + "/app/shopfloor/shopfloor";
    test::TempDir dir;
    dir.write("walk.json", R"([{"t": 0.3, "stick": [-0.6, 0.8]}, {"t": 0.9, "press": [540, 1500]},
        {"t": 1.0, "drag": [560, 1400]}, {"t": 1.2, "release": [560, 1400]}, {"t": 1.55, "stick": null},
        {"t": 1.6, "call": {"object": "Player", "operation": "SetActive", "argument": true}}])");
    const std::string content = " --content " + src + "/content --overlay " + src + "/tests/production/content --scene 0";
    const std::string play = "ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME=" + dir.at("data") + " " + exe + " play" + content +
                             " --seed 7 --input " + dir.at("walk.json") + " --record " + dir.at("rec.json") +
                             " --quit-after 2.2 --prefs " + dir.at("play.db") + " --trace " + dir.at("play.jsonl") + " >/dev/null";
    int rc = -1;
    if (std::system("command -v xvfb-run >/dev/null 2>&1") == 0)
        rc = std::system(("xvfb-run -a -n 190 -s '-screen 0 1280x1024x24' env " + play).c_str());
    if (!std::filesystem::exists(dir.at("play.jsonl")))
        rc = std::system(("env DISPLAY=:sf-offscreen SDL_VIDEODRIVER=offscreen " + play).c_str());
    if (!std::filesystem::exists(dir.at("play.jsonl"))) GTEST_SKIP() << "no way to open a window here";
    ASSERT_EQ(rc, 0);
    const std::string rec = dir.read("rec.json");
    EXPECT_NE(rec.find("\"seed\": 7"), std::string::npos) << rec;
    EXPECT_NE(rec.find("\"press\""), std::string::npos) << rec;
    EXPECT_NE(rec.find("\"call\""), std::string::npos) << rec;

    const std::string sim = exe + " sim" + content + " --input " + dir.at("rec.json") + " --seconds 2.2 --prefs " +
                            dir.at("sim.db") + " --trace " + dir.at("sim.jsonl");
    ASSERT_EQ(std::system(sim.c_str()), 0) << sim;
    std::vector<std::string> window = lines(dir.read("play.jsonl")), headless = lines(dir.read("sim.jsonl"));
    // The window stops on the first frame at or past 2.2 s; compare the frames both ran.
    const size_t n = std::min(window.size(), headless.size());
    ASSERT_GT(n, 20u);
    window.resize(n);
    headless.resize(n);
    EXPECT_EQ(headless, window);
}

}  // namespace
}  // namespace sf
