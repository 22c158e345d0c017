// The designer's tools on the shipped content: animator states and parameters in the trace
// and the dump, dumps at several times from one run, indexed paths for same-named objects that
// an input script can name, activation changes in the trace and run-time click handlers in the
// dump.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/TempDir.h"

namespace {

using nlohmann::json;

std::string binary() {
    const char* bin = std::getenv("SF_BINARY_DIR");
    return std::string(bin ? bin : ".") + "/app/shopfloor/shopfloor";
}

int sim(const std::string& args) { return std::system((binary() + " sim --autoplay " + args + " > /dev/null").c_str()); }

std::vector<json> lines(const std::string& text) {
    std::vector<json> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) out.push_back(json::parse(l));
    return out;
}

const json* child(const json& o, const std::string& name, int index = 0) {
    for (const json& c : o["children"])
        if (c["name"] == name && index-- == 0) return &c;
    return nullptr;
}
const json* root(const json& dump, const std::string& name, int index = 0) {
    for (const json& r : dump["objects"])
        if (r["name"] == name && index-- == 0) return &r;
    return nullptr;
}
const json* componentOf(const json* o, const std::string& type) {
    if (o)
        for (const json& c : (*o)["components"])
            if (c["type"] == type) return &c;
    return nullptr;
}

TEST(DesignerTools, AMachineCycleShowsItsAnimatorInTheTraceAndTheDump) {
    sf::test::TempDir dir;
    ASSERT_EQ(sim("--seconds 30 --trace " + dir.at("t.jsonl") + " --dump " + dir.at("d.json")), 0);
    const auto trace = lines(dir.read("t.jsonl"));
    int64_t workFrame = -1, paramFrame = -2, exitIdleFrame = -3;
    for (const json& l : trace) {
        if (l["kind"] == "anim_state" && l["object"] == "Washer/Model" && workFrame < 0) {
            if (l["state"] == "Idle" && l["phase"] == "exit") exitIdleFrame = l["frame"];
            if (l["state"] == "Work" && l["phase"] == "enter") workFrame = l["frame"];
        }
        if (l["kind"] == "anim_param" && l["object"] == "Washer/Model" && l["name"] == "isWalking" && l["value"] == true &&
            paramFrame < 0)
            paramFrame = l["frame"];
    }
    ASSERT_GE(workFrame, 0) << "the washer never worked";
    EXPECT_EQ(paramFrame, workFrame);     // the parameter that starts the cycle ...
    EXPECT_EQ(exitIdleFrame, workFrame);  // ... and the state it leaves, in the same frame

    const json dump = json::parse(dir.read("d.json"));
    const json* animator = componentOf(root(dump, "Washer") ? child(*root(dump, "Washer"), "Model") : nullptr, "Animator");
    ASSERT_NE(animator, nullptr);
    ASSERT_TRUE(animator->contains("state"));
    EXPECT_TRUE((*animator)["state"]["state"] == "Idle" || (*animator)["state"]["state"] == "Work");
    EXPECT_TRUE((*animator)["state"]["parameters"].contains("isWalking"));

    // The buying spot's slider shows and hides through game code: traced as activation.
    int shown = 0;
    for (const json& l : trace) shown += l["kind"] == "active" && l["object"] == "ReceiveDesk/BuySpot/BuySlider" && l["active"] == true;
    EXPECT_GT(shown, 0);
    // A click handler added by code is listed on its button.
    const json* boot = root(dump, "Boot");
    const json* close = boot ? child(*boot, "Canvas") : nullptr;
    for (const char* name : {"Debug", "DebugMenu", "CloseDebugPanel", "CloseButton"}) close = close ? child(*close, name) : nullptr;
    const json* button = componentOf(close, "Button");
    ASSERT_NE(button, nullptr);
    ASSERT_EQ((*button)["state"]["listeners"].size(), 1u);
    EXPECT_EQ((*button)["state"]["listeners"][0]["label"], "DebugController.CloseDebug");
}

TEST(DesignerTools, DumpsAtSeveralTimesEqualTheDumpsOfSeparateRuns) {
    sf::test::TempDir dir;
    ASSERT_EQ(sim("--seconds 12 --dump-at 3,7.5,12 --dump " + dir.at("at.jsonl")), 0);
    const auto at = lines(dir.read("at.jsonl"));
    ASSERT_EQ(at.size(), 3u);
    const char* times[] = {"3", "7.5", "12"};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(sim(std::string("--seconds ") + times[i] + " --dump " + dir.at("one.json")), 0);
        EXPECT_EQ(at[i], json::parse(dir.read("one.json"))) << "at " << times[i];
    }
    EXPECT_NE(sim("--seconds 1 --dump-at 1,x --dump " + dir.at("bad.jsonl")), 0);
}

TEST(DesignerTools, IndexedPathsFromTheTraceNameOneObjectInAnInputScript) {
    sf::test::TempDir dir;
    ASSERT_EQ(sim("--seconds 20 --trace " + dir.at("t.jsonl")), 0);
    bool indexed = false;
    for (const json& l : lines(dir.read("t.jsonl")))
        if (l["kind"] == "spawn" && l["object"].get<std::string>().rfind("SellerCustomer[1]", 0) == 0) indexed = true;
    ASSERT_TRUE(indexed) << "the second seller is traced as SellerCustomer[1]";
    dir.write("in.json", R"([{"t": 19.5, "call": {"object": "SellerCustomer[1]", "operation": "SetActive", "argument": false}}])");
    ASSERT_EQ(sim("--seconds 20 --input " + dir.at("in.json") + " --dump " + dir.at("d.json")), 0);
    const json dump = json::parse(dir.read("d.json"));
    ASSERT_NE(root(dump, "SellerCustomer", 1), nullptr);
    EXPECT_TRUE((*root(dump, "SellerCustomer", 0))["active"].get<bool>());
    EXPECT_FALSE((*root(dump, "SellerCustomer", 1))["active"].get<bool>());
}

// A finger's press, drag and release on the reference canvas works the on-screen joystick:
// the player walks up the screen while the finger is held, and stops when it lifts.
TEST(DesignerTools, PointerStepsDriveTheJoystickLikeAFinger) {
    sf::test::TempDir dir;
    dir.write("in.json", R"([{"t": 4, "press": [540, 1500]}, {"t": 4.1, "drag": [540, 1300]},
        {"t": 4.2, "drag": [540, 1200]}, {"t": 6, "release": [540, 1200]}])");
    auto playerAt = [&](const std::string& input) {
        const std::string cmd = binary() + " sim --seconds 7 " + input + " --dump " + dir.at("d.json") + " > /dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        const json dump = json::parse(dir.read("d.json"));
        const json* p = root(dump, "Player");
        return p ? (*p)["position"] : json();
    };
    const json still = playerAt(""), walked = playerAt("--input " + dir.at("in.json"));
    ASSERT_TRUE(still.is_array() && walked.is_array());
    EXPECT_GT(walked[2].get<double>() - still[2].get<double>(), 3.0);  // up the screen is +z
    EXPECT_NEAR(walked[0].get<double>(), still[0].get<double>(), 0.5);
}

// `shopfloor format` on a copy of the shipped content: every file keeps every value, a second
// pass changes nothing, and vectors sit on one line.
TEST(DesignerTools, FormattingKeepsEveryValueAndIsIdempotent) {
    const char* src = std::getenv("SF_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    sf::test::TempDir dir;
    namespace fs = std::filesystem;
    fs::copy(fs::path(src) / "content", dir.at("content"), fs::copy_options::recursive);
    std::map<std::string, json> before;
    for (const auto& e : fs::recursive_directory_iterator(dir.at("content")))
        if (e.path().extension() == ".json") before[e.path().string()] = json::parse(dir.read(fs::relative(e.path(), dir.dir()).string()));
    ASSERT_GT(before.size(), 20u);
    const std::string format = binary() + " format --content " + dir.at("content") + " > /dev/null";
    ASSERT_EQ(std::system(format.c_str()), 0);
    for (const auto& [path, value] : before)
        EXPECT_EQ(json::parse(dir.read(fs::relative(path, dir.dir()).string())), value) << path;
    EXPECT_EQ(std::system((binary() + " format --check --content " + dir.at("content") + " > /dev/null").c_str()), 0);
    const std::string money = dir.read("content/templates/trade/money.json");
    EXPECT_NE(money.find("\"size\": [0.5, 0.1, 0.25]"), std::string::npos) << money;
    // A file that is not JSON is one line and exit 2.
    dir.write("content/broken.json", "{\"name\": ");
    EXPECT_EQ(WEXITSTATUS(std::system((binary() + " format --check --content " + dir.at("content") + " 2> /dev/null").c_str())), 2);
}

// The shipped content is kept in the formatter's layout (run `shopfloor format` after editing).
TEST(DesignerTools, ShippedContentIsInItsOneLayout) {
    const char* src = std::getenv("SF_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(std::system((binary() + " format --check --content " + std::string(src) + "/content").c_str()), 0)
        << "run: shopfloor format";
}

// `play --watch` picks up a price edited on disk while the game runs: the open shop is built
// again from the files and the final dump shows the new price.
TEST(DesignerTools, TheWindowReloadsAChangedPriceWhileItPlays) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no virtual display";
    const char* src = std::getenv("SF_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    sf::test::TempDir dir;
    namespace fs = std::filesystem;
    fs::copy(fs::path(src) / "content", dir.at("content"), fs::copy_options::recursive);
    const std::string play = "ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME=" + dir.at("data") + " " + binary() +
                             " play --content " + dir.at("content") + " --watch --quit-after 10 --prefs " + dir.at("p.db") +
                             " --trace " + dir.at("t.jsonl") + " --dump " + dir.at("d.json");
    const std::string cmd = "(xvfb-run -a -n 200 -s '-screen 0 1280x1024x24' env " + play + " > " + dir.at("log") +
                            " 2>&1; echo $? > " + dir.at("rc") + ") &";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    auto waitFor = [&](auto done, int seconds) {
        for (int i = 0; i < seconds * 10 && !done(); ++i) std::system("sleep 0.1");
        return done();
    };
    const bool shopOpen = waitFor([&] { return dir.read("t.jsonl").find("\"kind\": \"scene\", \"index\": 2") != std::string::npos; }, 60);
    if (!shopOpen && fs::exists(dir.at("rc"))) GTEST_SKIP() << "no window could be opened here: " << dir.read("log");
    ASSERT_TRUE(shopOpen);
    std::system("sleep 1");
    const std::string desk = "content/templates/trade/receive_desk.json";
    std::string text = dir.read(desk);
    const size_t at = text.find("\"buyPrice\": 5");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 14, "\"buyPrice\": 9");
    dir.write(desk, text);
    ASSERT_TRUE(waitFor([&] { return fs::exists(dir.at("rc")) && !dir.read("rc").empty(); }, 120)) << dir.read("log");
    EXPECT_EQ(dir.read("rc"), "0\n") << dir.read("log");
    EXPECT_NE(dir.read("log").find("content changed"), std::string::npos) << dir.read("log");
    const json dump = json::parse(dir.read("d.json"));
    const json* spot = root(dump, "ReceiveDesk") ? child(*root(dump, "ReceiveDesk"), "BuySpot") : nullptr;
    const json* buy = componentOf(spot, "BuyProductFromCustomer");
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ((*buy)["fields"]["buyPrice"], 9);
}

}  // namespace
