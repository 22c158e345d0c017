// The first shop from a new game: the autoplay earns money on the shop's base loop, then a
// scripted walk through the joystick buys the east wing and pays part of the second washer's
// zone and the game quits; a restart on the same save finds the wing bought and grown in, the
// washer's zone revealed and its remainder, paid bar and label restored.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/TempDir.h"

namespace {

using nlohmann::json;

constexpr double kWalkSpeed = 4.0;  // templates/player/player.json

std::string bin() { return std::string(std::getenv("SF_BINARY_DIR")) + "/app/shopfloor/shopfloor"; }

int run(const std::string& args) { return std::system((bin() + " sim " + args + " >/dev/null 2>&1").c_str()); }

const json* object(const json& o, const std::string& path) {
    const size_t slash = path.find('/');
    const std::string head = path.substr(0, slash);
    for (const json& c : o)
        if (c["name"] == head) {
            if (slash == std::string::npos) return &c;
            return object(c["children"], path.substr(slash + 1));
        }
    return nullptr;
}

const json* component(const json& dump, const std::string& path, const std::string& type) {
    const json* o = object(dump["objects"], path);
    if (!o) return nullptr;
    for (const json& c : (*o)["components"])
        if (c["type"] == type) return &c;
    return nullptr;
}

int prefInt(const json& dump, const std::string& key) {
    for (const json& e : dump["prefs"])
        if (e["key"] == key) return e["value"].get<int>();
    return -1;
}

}  // namespace

TEST(ZoneGame, ZonesBoughtInOneRunAreThereInTheNext) {
    sf::test::TempDir dir("sf_zone_game");
    const std::string save = dir.at("save.db");
    ASSERT_EQ(run("--autoplay --shop-loop --seconds 150 --prefs " + save), 0);

    // From the player's place at the start, (0, -2.5): into the wing's zone at (5, 2.6), stay
    // until it is bought and the washer's zone appears, then into that one at (7.9, 2.2) for
    // the hold and half a second of paying.
    json steps = json::array();
    double t = 3.2;
    auto walk = [&](double fromX, double fromZ, double toX, double toZ) {
        const double dx = toX - fromX, dz = toZ - fromZ, d = std::hypot(dx, dz);
        steps.push_back({{"t", t}, {"stick", {dx / d, dz / d}}});
        t += d / kWalkSpeed;
        steps.push_back({{"t", t}, {"stick", nullptr}});
    };
    walk(0, -2.5, 5.0, 2.6);
    t += 3.0;
    walk(5.0, 2.6, 7.9, 2.2);
    const double end = t + 1.5;
    dir.write("buy.json", steps.dump());
    ASSERT_EQ(run("--prefs " + save + " --input " + dir.at("buy.json") + " --seconds " + std::to_string(end) +
                  " --dump " + dir.at("first.json")),
              0);
    const json first = json::parse(std::ifstream(dir.at("first.json")));
    ASSERT_EQ(first["scene"], 2);
    EXPECT_EQ(prefInt(first, "Shop1EastWing"), 1);
    const int remainder = prefInt(first, "Shop1Washer2mfb");
    ASSERT_GT(remainder, 0) << "paying had begun";
    ASSERT_LT(remainder, 250);
    const int balance = prefInt(first, "Score");
    EXPECT_GE(balance, 0);

    ASSERT_EQ(run("--prefs " + save + " --seconds 3 --dump " + dir.at("second.json")), 0);
    const json second = json::parse(std::ifstream(dir.at("second.json")));
    EXPECT_EQ(prefInt(second, "Score"), balance);
    EXPECT_FALSE((*object(second["objects"], "ZoneEastWing"))["active"].get<bool>()) << "replayed and gone";
    const json* wing = object(second["objects"], "EastWing");
    ASSERT_TRUE(wing);
    EXPECT_TRUE((*wing)["active"].get<bool>());
    EXPECT_NEAR((*wing)["localScale"][0].get<double>(), 1, 1e-5);
    EXPECT_FALSE((*object(second["objects"], "Walls/Right"))["active"].get<bool>());
    const json* box = component(second, "ZoneWasher2", "BoxCollider");
    ASSERT_TRUE(box);
    EXPECT_TRUE((*box)["enabled"].get<bool>()) << "revealed again by the wing's replay";
    const json* zone = component(second, "ZoneWasher2", "BuyMachines");
    ASSERT_TRUE(zone);
    EXPECT_EQ((*zone)["fields"]["MoneyForBuy"], remainder);
    EXPECT_EQ((*zone)["fields"]["value"], 250);
    const json* paid = component(second, "ZoneWasher2/Bars/Paid", "Slider");
    ASSERT_TRUE(paid);
    EXPECT_NEAR((*paid)["fields"]["value"].get<double>(), 250 - remainder, 1e-4);
    const json* label = component(second, "ZoneWasher2/Label/Text/Price", "TextLabel");
    ASSERT_TRUE(label);
    EXPECT_EQ((*label)["fields"]["text"], std::to_string(remainder));
}
