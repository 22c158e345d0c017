// Plays a practice floor headless with a scripted walk and reads the trace and the dump: a
// receiving pile seeded with nine items and two stand-in machine inputs (tests/production/content over the shipped content).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/TempDir.h"

namespace {
const nlohmann::json* find(const nlohmann::json& o, const std::string& name) {
    if (o.value("name", "") == name) return &o;
    if (!o.contains("children")) return nullptr;
    for (const auto& c : o["children"])
        if (const nlohmann::json* r = find(c, name)) return r;
    return nullptr;
}
const nlohmann::json* fields(const nlohmann::json& root, const std::string& object, const std::string& type) {
    for (const auto& r : root["objects"])
        if (const nlohmann::json* o = find(r, object))
            for (const auto& c : (*o)["components"])
                if (c["type"] == type) return &c["fields"];
    return nullptr;
}
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}
}  // namespace

TEST(ShopWalk, PickUpFiveAndUnloadTheAcceptedOnes) {
    const char* bin = std::getenv("SF_BINARY_DIR");
    const char* src = std::getenv("SF_SOURCE_DIR");
    ASSERT_NE(bin, nullptr);
    ASSERT_NE(src, nullptr);
    sf::test::TempDir dir;
    // From (0, 0, -1): up to the receiving pile's pick-up zone at (-3, 0, 3), wait for five
    // items, then over to the washer's input at (1.6, 0, 4.4) and wait there.
    dir.write("walk.json", R"([
      {"t": 0.3, "stick": [-0.6, 0.8]},
      {"t": 1.55, "stick": null},
      {"t": 3.2, "stick": [0.957, 0.29]},
      {"t": 4.45, "stick": null}])");
    const std::string cmd = std::string(bin) + "/app/shopfloor/shopfloor sim --content " + src + "/content --overlay " +
                            src + "/tests/production/content --scene 0 --seconds 7 --input " +
                            dir.at("walk.json") + " --trace " + dir.at("t.jsonl") + " --dump " + dir.at("d.json");
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::string trace = dir.read("t.jsonl");
    const std::string dump = dir.read("d.json");
    // Five picked up and the accepted ones unloaded: every change raised once, two pulses each.
    const int changes = count(trace, "\"MaterialStackedEvent\"");
    EXPECT_GE(changes, 7);
    EXPECT_EQ(count(trace, "\"kind\": \"haptic\""), 2 * changes);
    // Nine seeded (truck, vase, truck, ...): the top five are truck, vase, truck, truck, vase.
    // The washer takes the three trucks; the two vases stay and close up in slots 0 and 1.
    EXPECT_EQ(changes, 8);
    // The pick-up chain keeps the station's pace of 0.2 s (12 frames at 60 fps) from the first
    // item on: each jump ends 0.2 s after the frame it started in.
    std::vector<int64_t> stacked;
    {
        std::istringstream lines(trace);
        for (std::string line; std::getline(lines, line);) {
            const nlohmann::json e = nlohmann::json::parse(line);
            if (e["kind"] == "event" && e["name"] == "MaterialStackedEvent") stacked.push_back(e["frame"].get<int64_t>());
        }
    }
    ASSERT_GE(stacked.size(), 5u);
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(stacked[i] - stacked[i - 1], 12) << "pick-up " << i;
    const nlohmann::json d = nlohmann::json::parse(dump);
    const nlohmann::json* carry = fields(d, "Player", "PlayerStackController");
    ASSERT_NE(carry, nullptr);
    EXPECT_EQ((*carry)["stackedMaterials"],
              nlohmann::json({"Player/Hands/Slot0/item2_dirty", "Player/Hands/Slot1/item2_dirty"}));
    const nlohmann::json* washer = fields(d, "Washer", "LevelSetupPile");
    ASSERT_NE(washer, nullptr);
    EXPECT_EQ((*washer)["materials"].size(), 3u);
    const nlohmann::json* receiving = fields(d, "PickUp", "GetDirtyProducts");
    ASSERT_NE(receiving, nullptr);
    EXPECT_EQ((*receiving)["singleMaterial"].size(), 4u);
    // Three items on the input pile's 2 x 2 grid: the marker stands on cell 3, (x, 0, z).
    const nlohmann::json* input = fields(d, "Input", "StackSystem");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ((*input)["line"], 1);
    EXPECT_EQ((*input)["column"], 1);
    const nlohmann::json* washerObj = nullptr;
    for (const auto& r : d["objects"])
        if (!washerObj) washerObj = find(r, "Washer");
    ASSERT_NE(washerObj, nullptr);
    const nlohmann::json* marker = find(*washerObj, "DropPos");
    ASSERT_NE(marker, nullptr);
    const auto& lp = (*marker)["localPosition"];
    EXPECT_NEAR(lp[0].get<double>(), 1.05 + 0.5, 1e-4);  // one column over (StackSO x 0.5)
    EXPECT_NEAR(lp[2].get<double>(), -0.25 + 0.5, 1e-4); // second cell of the line (StackSO z 0.5)
}
