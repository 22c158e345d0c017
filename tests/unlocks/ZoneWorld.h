/*
 * Builds a playable test level out of JSON text and drives a simulation over it. The zone table is
 * turned into scene objects, the world's constructor writes them to a temporary content directory,
 * and start() boots a simulation from there. Tests then teleport the player in or out of a zone,
 * step frames and look at the objects, the save and the trace. Accessors that go through the
 * simulation need start() first. The save file stays in the directory between starts, so a second
 * start() acts as a restart on the same progress.
 */
#pragma once
// A small build for unlock-zone tests: the boot scene of the core tests (a real UIManager
// holds the wallet) and one level with a player, a relay for level events and a row of
// zones of every kind, written into a TempDir. Zones are 2 x 2 trigger boxes at `position`;
// child 0 holds the price label, child 1 the paid and hold bars.
#include <memory>
#include <string>

#include "app/shopfloor/Install.h"
#include "core/UIManager.h"
#include "platform/sim/Simulation.h"
#include "platform/store/PreferenceStore.h"
#include "tests/core/BootFixture.h"
#include "tests/support/TempDir.h"

namespace sf::unlocktest {

// The strings are pasted into the scene as raw JSON without escaping, so position, kind and after
// must already be valid fragments.
struct Zone {
    std::string name;
    std::string position;  // "[x, 0, z]"
    std::string kind;      // the zone component, without its bars and label
    std::string after;     // the IBuyTrigger component, or ""
};

inline std::string zoneObject(const Zone& z) {
    const std::string& n = z.name;
    // Cuts the closing brace off the component, adds the references to its label and bars, and
    // closes it again. For A the added price label path is A/Label/Price. The kind must therefore
    // end exactly in its brace, with no space after it, and hold at least one field before the
    // added comma.
    std::string comps = z.kind.substr(0, z.kind.size() - 1) + R"(, "moneyTxt": ")" + n + R"(/Label/Price", "slider": ")" + n +
                        R"(/Bars/Paid", "waitBeforeBuySlider": ")" + n + R"(/Bars/Hold"})";
    if (!z.after.empty()) comps += ", " + z.after;
    return R"({"name": ")" + n + R"(", "position": )" + z.position + R"(, "components": [)" + comps +
           R"(, {"type": "BoxCollider", "isTrigger": true, "isStatic": true, "size": [2, 1, 2], "center": [0, 0.5, 0]}],
      "children": [
        {"name": "Label", "components": [{"type": "Canvas", "renderMode": "WorldSpace"}],
         "children": [{"name": "Price", "components": [{"type": "RectTransform"}, {"type": "TextLabel"}]}]},
        {"name": "Bars", "components": [{"type": "Canvas", "renderMode": "WorldSpace"}],
         "children": [{"name": "Paid", "components": [{"type": "RectTransform"}, {"type": "Slider"}]},
                      {"name": "Hold", "components": [{"type": "RectTransform"}, {"type": "Slider", "maxValue": 100}]}]}]})";
}

// Zone centres are 4 apart on an axis and the boxes 2 wide, which leaves a gap of 2, so a player
// of radius 0.35 at one centre touches no other zone. A names B as its next object, and B's events
// complete the level. ZoneKillTest searches the level text for A's price and replaces 18
// characters, so its spelling and spacing matter.
inline const Zone kZones[] = {
    {"A", "[0, 0, 0]", R"({"type": "BuyPlaceTrigger", "MoneyForBuy": 300, "saveName": "zoneA"})",
     R"({"type": "PlaceAfterBought", "isStart": true, "placeActivate": "Room", "nextObjectToBuy": "B"})"},
    {"B", "[4, 0, 0]", R"({"type": "BuyPlaceTrigger", "MoneyForBuy": 120, "saveName": "zoneB"})",
     R"({"type": "PlaceAfterBought", "placeActivate": "Room2",
         "u_event": [{"target": "Relay", "operation": "LevelCompleted"},
                     {"target": "Relay", "operation": "Raise", "argument": "LevelCompletedEvent"}]})"},
    {"Free", "[-4, 0, 0]", R"({"type": "BuyPlaceTrigger", "MoneyForBuy": 0, "saveName": "free"})",
     R"({"type": "PlaceAfterBought", "isStart": true, "placeActivate": "Deco"})"},
    {"Big", "[4, 0, -4]", R"({"type": "BuyPlaceTrigger", "MoneyForBuy": 100, "moneyDecreaseAmount": 100, "saveName": "big"})",
     R"({"type": "PlaceAfterBought", "isStart": true})"},
    {"Mach", "[0, 0, 4]",
     R"({"type": "BuyMachines", "MoneyForBuy": 1200, "saveName": "mach", "placeActivate": "Machine2",
         "tut_event": [{"target": "Relay", "operation": "Raise", "argument": "EnginePartFinished"}]})", ""},
    {"Hire", "[4, 0, 4]", R"({"type": "BuyAITrigger", "MoneyForBuy": 20, "moneyDecreaseAmount": 6, "saveName": "hire", "AI_": "Worker"})", ""},
    {"Pallet", "[-4, 0, 4]", R"({"type": "BuyExtraCarriage", "MoneyForBuy": 50, "saveName": "PaletSistemi", "placeActivate": "PalletShown"})", ""},
    {"Hire2", "[-4, 0, -4]", R"({"type": "BuyPlaceTrigger", "MoneyForBuy": 30, "saveName": "hire2"})",
     R"({"type": "AIAfterBought", "placeActivate": "Worker2", "nextObjectToBuy": "Deco2"})"},
};

inline std::string zoneLevel() {
    // The floor box is 0.2 thick and centred at -0.1, which puts its top at y = 0, where the
    // player and the zones stand. The objects that zones switch on start inactive; PalletShown
    // starts active because its purchase hides it.
    std::string objects = R"(
      {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}, {"type": "AudioListener"}]},
      {"name": "UISecondManager", "components": [{"type": "UISecondManager"}]},
      {"name": "Relay", "components": [{"type": "GameEventRelay"}]},
      {"name": "Floor", "components": [{"type": "BoxCollider", "isStatic": true, "size": [30, 0.2, 30], "center": [0, -0.1, 0]}]},
      {"name": "Player", "tag": "Player", "position": [0, 0, -8], "components": [
        {"type": "CapsuleCollider", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0]},
        {"type": "PlayerStackController", "stackTransform": ["Player/H0", "Player/H1"],
         "stackTransformPalet": ["Player/P0", "Player/P1", "Player/P2"], "maxStackCountBase": 2, "maxStackCountBasePalet": 3}],
       "children": [{"name": "H0"}, {"name": "H1", "position": [0, 0.3, 0]},
                    {"name": "P0", "position": [0, 0, 1]}, {"name": "P1", "position": [0, 0.3, 1]}, {"name": "P2", "position": [0, 0.6, 1]}]},
      {"name": "Room", "active": false}, {"name": "Room2", "active": false}, {"name": "Deco", "active": false},
      {"name": "Deco2", "active": false}, {"name": "Machine2", "active": false}, {"name": "Worker", "active": false},
      {"name": "Worker2", "active": false}, {"name": "PalletShown"})";
    // Each zone brings its own leading comma, so the fixed list above must not be empty or end in
    // one.
    for (const Zone& z : kZones) objects += ",\n" + zoneObject(z);
    return R"({"objects": [)" + objects + "]}";
}

struct ZoneWorld {
    ZoneWorld() {
        app::installGame();
        dir.write("content/templates/moneyText.json", R"({"name": "moneyText", "components": [{"type": "RectTransform"}, {"type": "TextLabel"}]})");
        dir.write("content/templates/levelButton.json",
                  R"({"name": "LevelButton", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}],
                      "children": [{"name": "Label", "components": [{"type": "TextLabel"}]}]})");
        test::writeBootScene(dir, {});
        dir.write("content/scenes/side.json", R"({"objects": [{"name": "Side"}]})");
        // A test that needs another level overwrites this file after construction and before
        // start().
        dir.write("content/scenes/zones.json", zoneLevel());
        dir.write("content/scenes/after.json", R"({"objects": [{"name": "After"}]})");
        dir.write("content/build.json", R"({"scenes": ["scenes/boot.json", "scenes/side.json", "scenes/zones.json", "scenes/after.json"]})");
    }
    // A fresh run from the boot scene on the save file `prefs` in the TempDir, through the
    // loading screen (3.1 s), with the balance set to `balance` when it is not negative.
    Simulation& start(int balance = -1, const std::string& prefsFile = "prefs.db") {
        SimOptions so;
        so.session.contentDir = dir.at("content");
        so.session.prefsFile = dir.at(prefsFile);
        // The old simulation is destroyed before the new one is built, so two never work on the
        // same save at once. Pointers taken from the earlier run are dead from here on.
        sim.reset();
        trace.clear();
        sim = std::make_unique<Simulation>(so);
        setupStatus = sim->setup();
        // Capture begins after setup, so the trace holds what happens from the first stepped frame
        // of this run.
        sim->runtime().trace().captureTo(&trace);
        runFor(3.1);
        // The wallet takes a difference, not a total: with a score of 200, start(1000) adds 800.
        // The default of -1 keeps the balance found in the save, as a restart needs.
        if (balance >= 0) ui()->ScoreAddNumeric(balance - ui()->score);
        return *sim;
    }
    Runtime& rt() { return sim->runtime(); }
    PreferenceStore& prefs() { return sim->session().prefs(); }
    game::Managers::UIManager* ui() { return game::Managers::UIManager::Instance.get(); }
    // Reads the stored score rather than the manager's own field, so balance checks also prove
    // that the money reached the preferences.
    int balance() { return prefs().getInt("Score"); }
    void runFor(double seconds) {
        // Runs whole steps until the span is covered. The small tolerance keeps a clock that is a
        // rounding error short of the end from costing an extra step.
        double end = rt().time() + seconds;
        while (rt().time() + 1e-6 < end) sim->step();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) sim->step();
    }
    SceneObject* at(const std::string& path) { return rt().findByPath(path); }
    template <class T>
    T* zone(const std::string& name) {
        // An unknown path gives null instead of a crash, so tests can assert on the result.
        SceneObject* o = at(name);
        return o ? o->getComponent<T>() : nullptr;
    }
    // Moves the player without walking, and the zone notices only at a later physics step, so step
    // frames before checking any effect. The named object must exist.
    void enter(const std::string& name) { at("Player")->setPosition(at(name)->position()); }
    // The player's starting place in the level. It lies clear of the zones: the nearest box ends
    // at z = -5.
    void leave() { at("Player")->setPosition(Vec3(0, 0, -8)); }

    // Declared first and so destroyed last, which keeps the directory in place until the
    // simulation using it is gone.
    test::TempDir dir{"sf_unlocks"};
    std::unique_ptr<Simulation> sim;
    std::string trace;
    // Stays -1 until start() has run; tests expect 0 from a good setup.
    int setupStatus = -1;
};

}  // namespace sf::unlocktest
