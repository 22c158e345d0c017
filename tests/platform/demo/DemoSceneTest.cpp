// The demo content folder run headless by the demo runner: its trace shows the world
// facilities one after the other.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/TempDir.h"

namespace {

using nlohmann::json;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string binary() { return env("SF_BINARY_DIR") + "/platform/demo/sf_demo_runner"; }
std::string demoDir() { return env("SF_SOURCE_DIR") + "/content/demo"; }

int run(const std::string& args) { return std::system((binary() + " " + args + " >/dev/null 2>&1").c_str()); }

std::vector<json> lines(const std::string& text) {
    std::vector<json> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(json::parse(line));
    return out;
}

// Index of the first line at or after `from` that has every field of `match`, or -1.
long find(const std::vector<json>& trace, const json& match, long from = 0) {
    for (long i = std::max(from, 0L); i < long(trace.size()); ++i) {
        bool all = true;
        for (auto& [k, v] : match.items()) all = all && trace[size_t(i)].contains(k) && trace[size_t(i)][k] == v;
        if (all) return i;
    }
    return -1;
}

TEST(DemoScene, ValidatesAndShowsTriggerJumpArrivalAndAnimationEventInOrder) {
    ASSERT_EQ(run("validate --content " + demoDir()), 0);
    sf::test::TempDir d("sf_demo_scene");
    ASSERT_EQ(run("sim --content " + demoDir() + " --seconds 10 --input " + demoDir() + "/input.json --trace " +
                  d.at("t.jsonl") + " --dump " + d.at("d.json")),
              0);
    const std::vector<json> trace = lines(d.read("t.jsonl"));
    ASSERT_FALSE(trace.empty());

    const json zone = {{"kind", "trigger"}, {"trigger", "Zone"}, {"other", "Player"}};
    auto with = [](json j, const char* k, json v) { j[k] = v; return j; };
    const long enter = find(trace, with(zone, "phase", "enter"));
    const long stay = find(trace, with(zone, "phase", "stay"), enter);
    const long leave = find(trace, with(zone, "phase", "leave"), enter);
    const long landed = find(trace, {{"kind", "event"}, {"name", "JumpLanded"}, {"object", "Crate"}});
    const long arrived = find(trace, {{"kind", "event"}, {"name", "AgentArrived"}, {"object", "Agent"}});
    const long animEvent = find(trace, {{"kind", "anim_event"}, {"object", "Beacon"}, {"event", "Pulse"}});
    ASSERT_GE(enter, 0);
    ASSERT_GT(stay, enter);
    ASSERT_GT(leave, stay);
    ASSERT_GT(landed, leave);
    ASSERT_GT(arrived, landed);
    ASSERT_GT(animEvent, arrived);

    // Stays are traced on the first stay step, then every 0.5 s while the player is inside.
    std::vector<double> stays;
    for (long i = enter; i < leave; ++i)
        if (trace[size_t(i)].value("phase", "") == "stay") stays.push_back(trace[size_t(i)]["t"]);
    ASSERT_GE(stays.size(), 2u);
    EXPECT_NEAR(stays[0] - double(trace[size_t(enter)]["t"]), 0.02, 0.02);
    for (size_t i = 1; i < stays.size(); ++i) EXPECT_NEAR(stays[i] - stays[i - 1], 0.5, 0.02);
    EXPECT_LT(double(trace[size_t(leave)]["t"]) - stays.back(), 0.5 + 0.02);

    // The crate lands on the pedestal's top; the button clicked at 7 s replays the jump.
    const json& pos = trace[size_t(landed)]["position"];
    EXPECT_NEAR(double(pos[0]), 2, 1e-3);
    EXPECT_NEAR(double(pos[1]), 0.8, 1e-3);
    EXPECT_NEAR(double(pos[2]), -1.2, 1e-3);
    const long again = find(trace, {{"kind", "event"}, {"name", "JumpLanded"}}, landed + 1);
    ASSERT_GT(again, 0);
    EXPECT_GT(double(trace[size_t(again)]["t"]), 7);

    // The agent stands on its goal, behind the wall.
    const json& at = trace[size_t(arrived)]["position"];
    EXPECT_NEAR(double(at[0]), 0, 0.35);
    EXPECT_NEAR(double(at[2]), 4.6, 0.35);

    // The dump: the animation event reached its receiver, the status label tells the story.
    const std::string dump = d.read("d.json");
    EXPECT_NE(dump.find("\"The crate landed on its spot\""), std::string::npos);  // the last SetText
    const json state = json::parse(dump);
    int pulses = -1;
    for (const json& o : state["objects"])
        if (o["name"] == "Beacon")
            for (const json& c : o["components"])
                if (c["type"] == "DemoEventSink") pulses = c["fields"]["pulses"];
    EXPECT_GT(pulses, 0);
}

}  // namespace
