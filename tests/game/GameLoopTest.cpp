// Plays the shipped shops headless from a new game, walking the player with the joystick the
// way a person would, and reads the trace and the final state: every step of an item's road
// from the seller to the money in the wallet, in order, and the exact balance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/store/PreferenceStore.h"
#include "tests/support/TempDir.h"

namespace {

using nlohmann::json;

// The player's walking speed in templates/player/player.json, units per second; the script
// pushes the stick fully in one direction for distance / speed seconds.
constexpr double kWalkSpeed = 4.0;
constexpr double kSpeedPerLevel = 0.25;  // bought at the character upgrade station
constexpr int kStartMoney = 75;   // 15 granted at the first start, times the income multiplier
constexpr int kPerNote = 5;       // each collected note: 1 times the income multiplier

// A walking plan: full-stick legs between floor points (x, z) and waits, turned into the
// input script's stick steps.
class Walk {
public:
    explicit Walk(double x, double z) : x_(x), z_(z) {}
    Walk& to(double x, double z) {
        const double dx = x - x_, dz = z - z_, d = std::hypot(dx, dz);
        steps_.push_back({{"t", t_}, {"stick", {dx / d, dz / d}}});
        t_ += d / speed_;
        steps_.push_back({{"t", t_}, {"stick", nullptr}});
        x_ = x;
        z_ = z;
        return *this;
    }
    Walk& wait(double s) {
        t_ += s;
        return *this;
    }
    Walk& until(double t) {
        t_ = std::max(t_, t);
        return *this;
    }
    // Presses a button as a finger would; the legs after it walk at `speedAfter`.
    Walk& click(const std::string& button, double speedAfter = 0) {
        steps_.push_back({{"t", t_}, {"click", button}});
        if (speedAfter > 0) speed_ = speedAfter;
        return *this;
    }
    double end() const { return t_; }
    std::string script() const { return json(steps_).dump(); }

private:
    double x_, z_, t_ = 0;
    double speed_ = kWalkSpeed;
    std::vector<json> steps_;
};

struct GameRun {
    std::vector<json> trace;
    json dump;
};

GameRun play(sf::test::TempDir& dir, const Walk& walk, double seconds) {
    const char* bin = std::getenv("SF_BINARY_DIR");
    EXPECT_NE(bin, nullptr);
    dir.write("walk.json", walk.script());
    const std::string cmd = std::string(bin ? bin : ".") + "/app/shopfloor/shopfloor sim --seconds " +
                            std::to_string(seconds) + " --prefs " + dir.at("prefs.db") + " --input " +
                            dir.at("walk.json") + " --trace " + dir.at("t.jsonl") + " --dump " + dir.at("d.json");
    GameRun run;
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::istringstream lines(dir.read("t.jsonl"));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) run.trace.push_back(json::parse(line));
    run.dump = json::parse(dir.read("d.json"));
    return run;
}

const json* findObject(const json& o, const std::string& path) {
    const size_t slash = path.find('/');
    const std::string head = path.substr(0, slash);
    if (o.value("name", "") != head) return nullptr;
    if (slash == std::string::npos) return &o;
    if (!o.contains("children")) return nullptr;
    for (const json& c : o["children"])  // by reference: the result points into the dump
        if (const json* r = findObject(c, path.substr(slash + 1))) return r;
    return nullptr;
}
const json* component(const json& dump, const std::string& path, const std::string& type) {
    for (const json& root : dump["objects"])
        if (const json* o = findObject(root, path))
            for (const json& c : (*o)["components"])
                if (c["type"] == type) return &c;
    return nullptr;
}
const json* object(const json& dump, const std::string& path) {
    for (const json& root : dump["objects"])
        if (const json* o = findObject(root, path)) return o;
    return nullptr;
}
int pref(const json& dump, const std::string& key, int fallback = -999) {
    for (const json& p : dump["prefs"])
        if (p["key"] == key) return p["value"].get<int>();
    return fallback;
}

// One milestone of the road: a trace line of this kind whose fields match.
struct Step {
    std::string what;
    json match;
};
bool matches(const json& line, const json& want) {
    for (auto it = want.begin(); it != want.end(); ++it)
        if (!line.contains(it.key()) || line[it.key()] != it.value()) return false;
    return true;
}
json event(const std::string& name) { return {{"kind", "event"}, {"name", name}}; }
json animEvent(const std::string& object, const std::string& name) {
    return {{"kind", "anim_event"}, {"object", object}, {"event", name}};
}

// Checks that the steps occur in this order in the trace (others may come between) and
// returns the trace index of each.
std::vector<size_t> expectInOrder(const std::vector<json>& trace, const std::vector<Step>& steps) {
    std::vector<size_t> at;
    size_t i = 0;
    for (const Step& s : steps) {
        while (i < trace.size() && !matches(trace[i], s.match)) ++i;
        EXPECT_LT(i, trace.size()) << "missing, or out of order: " << s.what;
        if (i >= trace.size()) break;
        at.push_back(i++);
    }
    return at;
}
int count(const std::vector<json>& trace, const json& want) {
    int n = 0;
    for (const json& l : trace) n += matches(l, want);
    return n;
}

// The road through a shop: buy, pick up, unload into the machine, its working clip, the
// product taken and laid on the sales desk, the sale and the collected notes.
std::vector<Step> road(const std::string& desk, const std::string& machine, bool washing, const std::string& sellDesk,
                       int price, int notes) {
    std::vector<Step> s = {
        {"the purchase", {{"kind", "event"}, {"name", "ProductBoughtWithMoney"}, {"payload", price}}},
        {"picked up at the receiving pile", event("MaterialStackedEvent")},
        {"unloaded at the machine", event("MaterialStackedEvent")},
        {"the working clip starts the cycle", animEvent(machine + "/Model", "StartWashing")},
        {"the working clip ends the cycle", animEvent(machine + "/Model", "PressFinished")},
    };
    if (washing) s.push_back({"\"wash\" written", {{"kind", "pref"}, {"key", "wash"}, {"value", 1}}});
    s.push_back({"product taken at the output pile", event("MaterialStackedEvent")});
    s.push_back({"product laid on the sales desk", event("MaterialStackedEvent")});
    s.push_back({"the sale", {{"kind", "event"}, {"name", "ProductSelled"}, {"payload", sellDesk}}});
    for (int n = 0; n < notes; ++n)
        s.push_back({"note " + std::to_string(n + 1) + " collected", {{"kind", "event"}, {"name", "ScoreAdded"}, {"payload", 1}}});
    (void)desk;
    return s;
}

int fieldInt(const json& dump, const std::string& path, const std::string& type, const std::string& field) {
    const json* c = component(dump, path, type);
    EXPECT_NE(c, nullptr) << path << ":" << type;
    return c ? (*c)["fields"][field].get<int>() : 0;
}

}  // namespace

// A new game: the boot opens the first shop; one seller comes to the washing line's desk.
TEST(GameLoop, NewGameWashingLineFromSellerToWallet) {
    sf::test::TempDir dir;
    Walk walk(0, -2.5);                        // the player's place in shop1
    walk.until(0.5).to(-3.2, 1.5)              // onto the buying spot; the seller arrives at T
        .until(5.5).to(-1.0, 1.2).wait(0.6)    // the receiving pile (and its tutorial step)
        .to(-1.2, 5.75).wait(0.5)              // the washer's input station
        .to(-1.2, 4.5).to(4.25, 4.5)           // round the belt to the output pile
        .until(13.5).to(4.25, 5.6).wait(0.5)
        .to(4.25, 3.0).to(2.4, -0.3).wait(1)   // the sales desk's drop-off
        .until(24.5)                           // the money camera's cut holds the player 4 s
        .to(4.6, -0.3).to(4.6, -1.1).wait(2);  // the money pile
    GameRun run = play(dir, walk, walk.end() + 1);
    const json& d = run.dump;
    ASSERT_EQ(d["scene"], 2);

    const int price = fieldInt(d, "ReceiveDesk/BuySpot", "BuyProductFromCustomer", "buyPrice");
    const int notes = fieldInt(d, "SellDesk/SellSpot", "SellProductToCustomer", "sellPrice");
    EXPECT_EQ(price, 5);
    EXPECT_EQ(notes, 5);
    expectInOrder(run.trace, road("ReceiveDesk", "Washer", true, "SellDesk", price, notes));
    EXPECT_EQ(count(run.trace, event("ProductBoughtWithMoney")), 1);
    EXPECT_EQ(count(run.trace, event("ProductSelled")), 1);
    EXPECT_EQ(count(run.trace, event("MaterialStackedEvent")), 4);
    EXPECT_EQ(pref(d, "Score"), kStartMoney - price + kPerNote * notes);
    EXPECT_EQ(pref(d, "Score"), 95);

    // Nothing is left anywhere: not carried, not on a pile, not on the desk, no notes.
    EXPECT_TRUE((*component(d, "Player", "PlayerStackController"))["fields"]["stackedMaterials"].empty());
    EXPECT_TRUE((*component(d, "Washer", "WashingMachine"))["fields"]["convertedMaterials"].empty());
    EXPECT_TRUE((*component(d, "Washer/Output", "GetMaterialFromMachine"))["fields"]["singleMaterial"].empty());
    EXPECT_TRUE((*component(d, "SellDesk/SellSpot", "SellProductToCustomer"))["fields"]["productsToSell"].empty());
    EXPECT_TRUE((*component(d, "SellDesk/MoneyPile", "MoneyManager"))["fields"]["moneyList"].empty());
    // The tutorial went through its steps; the step at the pile turned buying back on.
    for (const char* key : {"ilkalan", "toplaAlan", "tutWasher", "tutProduct", "tutSell", "moneyold", "tutMoney"})
        EXPECT_NE(pref(d, key), -999) << key;
    EXPECT_TRUE((*component(d, "ReceiveDesk/BuySpot", "BoxCollider"))["enabled"].get<bool>());
    for (const char* arrow : {"ArrowBuy", "ArrowPile", "ArrowWasher", "ArrowProduct", "ArrowSell", "ArrowMoney"}) {
        const json* o = object(d, std::string("Tutorial/") + arrow);
        ASSERT_NE(o, nullptr) << arrow;
        EXPECT_FALSE((*o)["active"].get<bool>()) << arrow << " still shown";
    }
}

// The second shop's repair line, reached the way a player reaches it: the saved level counter
// points at it and the boot opens it.
TEST(GameLoop, SecondShopRepairLineFromSellerToWallet) {
    sf::test::TempDir dir;
    {
        std::string note;
        auto prefs = sf::PreferenceStore::openFile(dir.at("prefs.db"), &note);
        ASSERT_TRUE(prefs);
        prefs->setInt("Level", 3);
    }
    Walk walk(0, -4.0);                          // the player's place in shop2
    walk.until(0.5).to(-5.0, -3.0).to(-7.0, 1.5) // the broken items' buying spot
        .until(6.0).to(-4.8, 1.2).wait(0.6)      // its receiving pile
        .to(-4.8, 0.6).to(2.45, 0.6).to(2.45, 2.35).wait(0.5)  // the repair bench's input
        .to(2.45, 1.2).to(8.05, 1.2)
        .until(16.5).to(8.05, 2.2).wait(0.5)     // its output pile
        .to(8.05, 1.2).to(-2.6, -0.3).wait(1)    // the second sales desk
        .until(27.5).to(-0.4, -0.3).to(-0.4, -1.1).wait(2);  // its money pile
    GameRun run = play(dir, walk, walk.end() + 1);
    const json& d = run.dump;
    ASSERT_EQ(d["scene"], 3);
    const int price = fieldInt(d, "ReceiveDesk2/BuySpot", "BuyProductFromCustomer", "buyPrice");
    const int notes = fieldInt(d, "SellDesk2/SellSpot", "SellProductToCustomer", "sellPrice");
    expectInOrder(run.trace, road("ReceiveDesk2", "Repair", false, "SellDesk2", price, notes));
    EXPECT_EQ(count(run.trace, event("ProductBoughtWithMoney")), 1);
    EXPECT_EQ(count(run.trace, animEvent("Washer/Model", "StartWashing")), 0);  // the washer stayed idle
    EXPECT_EQ(pref(d, "Score"), kStartMoney - price + kPerNote * notes);
    EXPECT_TRUE((*component(d, "SellDesk2/MoneyPile", "MoneyManager"))["fields"]["moneyList"].empty());
}

// A new game on the first shop buying at both upgrade stations through the panels' buttons:
// the walking speed as soon as the starting money is there, the washer's speed with the money
// of the first sale. The washer's working clip then plays at twice the speed: its two events
// come half as far apart.
TEST(GameLoop, UpgradesBoughtThroughThePanelsSpeedUpThePlayerAndTheWasher) {
    sf::test::TempDir dir;
    const std::string speedButton = "CharacterUpgrade/Canvas/Panel/SpeedRow";
    const std::string washerButton = "Washer/Upgrade/Canvas/Panel/SpeedRow";
    Walk walk(0, -2.5);
    walk.until(0.5).to(-3.0, -3.6)               // the character station, before the money comes
        .click(speedButton)                      // refused: nothing in the wallet yet
        .until(2.5).click(speedButton, kWalkSpeed + kSpeedPerLevel).wait(0.2)
        .to(-3.2, 1.5)                           // the buying spot, then the washing road
        .until(5.5).to(-1.0, 1.2).wait(0.6)
        .to(-1.2, 5.75).wait(0.5)
        .to(-1.2, 4.5).to(4.25, 4.5)
        .until(13.5).to(4.25, 5.6).wait(0.5)
        .to(4.25, 3.0).to(2.4, -0.3).wait(1)
        .until(24.5).to(4.6, -0.3).to(4.6, -1.1).wait(2)
        .to(4.6, 1.0).to(1.5, 4.1).wait(0.3)     // the washer's station
        .click(washerButton).wait(0.2)
        .to(-3.2, 1.5).wait(1.0)                 // a second item, through the faster washer
        .to(-1.0, 1.2).wait(0.6)
        .to(-1.2, 5.75).wait(0.5)
        .to(-1.2, 4.5).wait(4);
    GameRun run = play(dir, walk, walk.end() + 1);
    const json& d = run.dump;
    ASSERT_EQ(d["scene"], 2);

    auto pref_ = [](const std::string& key, double value) {
        return json{{"kind", "pref"}, {"key", key}, {"value", value}};
    };
    const std::vector<size_t> at = expectInOrder(run.trace, {
        {"the starting money", pref_("Score", kStartMoney)},
        {"the speed level paid", pref_("Score", kStartMoney - 50)},
        {"speed level 1", pref_("upgradeSpeed", 1)},
        {"its bonus", pref_("speedUpgrade", kSpeedPerLevel)},
        {"the first purchase", event("ProductBoughtWithMoney")},
        {"first cycle starts", animEvent("Washer/Model", "StartWashing")},
        {"first cycle ends", animEvent("Washer/Model", "PressFinished")},
        {"the sale", event("ProductSelled")},
        {"the money collected", pref_("Score", 45)},
        {"the washer's level paid", pref_("Score", 5)},
        {"washer speed level 1", pref_("upgSpeedShop1Washer", 1)},
        {"the level before + 0.5", pref_("speedUpgradeShop1Washer", 0.5)},
        {"the second purchase", event("ProductBoughtWithMoney")},
        {"second cycle starts", animEvent("Washer/Model", "StartWashing")},
        {"second cycle ends", animEvent("Washer/Model", "PressFinished")},
    });
    ASSERT_EQ(at.size(), 15u);
    // Only the paid click reached the wallet.
    EXPECT_EQ(count(run.trace, {{"kind", "pref"}, {"key", "upgradeSpeed"}}), 1);
    const double first = run.trace[at[6]]["t"].get<double>() - run.trace[at[5]]["t"].get<double>();
    const double second = run.trace[at[14]]["t"].get<double>() - run.trace[at[13]]["t"].get<double>();
    EXPECT_NEAR(first, 1.25, 0.02);  // the clip's 1.25 s between its events, at "anim_speed" 1
    EXPECT_NEAR(second, first / 2, 0.02);
    EXPECT_EQ(pref(d, "Score"), 0);
    EXPECT_FLOAT_EQ((*component(d, "Player", "PlayerMovement"))["fields"]["upgrade_speed"].get<float>(),
                    float(kSpeedPerLevel));
    const json* washerLevel = component(d, "Washer/Upgrade/Canvas/Panel/SpeedRow/Level", "TextLabel");
    ASSERT_NE(washerLevel, nullptr);
    EXPECT_EQ((*washerLevel)["fields"]["text"], "1");
    EXPECT_EQ((*component(d, "CharacterUpgrade/Canvas/Panel/SpeedRow/Price", "TextLabel"))["fields"]["text"], "100");
}
