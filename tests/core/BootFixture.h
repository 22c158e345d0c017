/*
 * Writes a small game as JSON into a temporary content folder and runs it frame by frame.
 * Constructing a BootWorld registers the types and writes the scenes, templates and build list;
 * start() then makes the Simulation, and has to come before rt(), runFor() or at(), which
 * dereference it. A further start() replaces the Simulation but keeps the folder, so a test can
 * play, restart on the same preference file and look at what was saved.
 */
#pragma once
// A small build for boot and level-flow tests: boot scene (UIManager, labels, panels, loading
// screen and bar, debug menu), a side scene and `levels` level scenes, each level with a
// camera (AudioListener), a UISecondManager, a PoolSystem with a "moneyText" pool and a canvas.
// Runs in-process through Simulation with the facilities the core uses.
#include <memory>
#include <string>

#include "core/CoreTypes.h"
#include "debug/DebugTypes.h"
#include "platform/services/WorldServices.h"
#include "platform/sim/Simulation.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/TempDir.h"

namespace sf::test {

// The registrations outlive a single BootWorld, so the static flag lets the first call do them and
// turns later calls into no-ops. Without it, each fixture in the same process would add the same
// factories again.
inline void installCoreGame() {
    static bool done = false;
    if (done) return;
    done = true;
    registerTypeRegistration(&registerWorldServicesTypes);
    for (WorldServiceFactory f : worldServicesFactories()) registerSystemFactory(f);
    registerTypeRegistration(&registerTweenTypes);
    registerSystemFactory(&makeTweenSystem);
    registerTypeRegistration(&registerUiTypes);
    registerSystemFactory(&makeUiSystem);
    registerTypeRegistration(&game::registerCoreTypes);
    registerTypeRegistration(&game::registerDebugTypes);
}

struct BootOptions {
    int levels = 2;           // level scenes after boot (0) and the side scene (1)
    bool isRandom = false;
    // Goes into the moneyText pool of each level scene; the boot scene has no pool.
    int poolSize = 2;
};

// The component fields refer to objects by their path from the root, and a colon picks a component
// on that object, as in Boot/Canvas/Debug:DebugController. Renaming or moving an object in the
// tree below means changing each path that runs through it.
inline std::string bootScene(const BootOptions& o) {
    const std::string C = "Boot/Canvas";
    // A loopStartIndex of 2 is the build index of the first level, after boot at 0 and the side
    // scene at 1. It has to move if scenes are put ahead of the levels.
    std::string ui = std::string(R"({"type": "UIManager", "fadeInOutDuration": 0.1, "loopStartIndex": 2, "isRandom": )") +
                     (o.isRandom ? "true" : "false") + R"(,
      "soundField": "Boot/Canvas/Sound", "soundOnImage": "on.png", "soundOffImage": "off.png",
      "vibrationField": "Boot/Canvas/Vibration", "vibrationOnImage": "von.png", "vibrationOffImage": "voff.png",
      "scoreText": "Boot/Canvas/Money", "levelText": "Boot/Canvas/Level",
      "levelCompleted": "Boot/Canvas/Completed", "levelFailed": "Boot/Canvas/Failed",
      "closeDebugButtonPanel": "Boot/Canvas/Debug/Menu/Close", "debugController": "Boot/Canvas/Debug:DebugController",
      "loadingBar": "Boot/Canvas/Loading/Bar", "loadingScreen": "Boot/Canvas/Loading"})";
    // Gives a JSON array of two childless objects at scale zero, so the end-of-level panels start
    // with nothing visible and a test can see them grow. The names are pasted in unescaped and
    // must hold no quotes.
    auto zeroKids = [](const char* a, const char* b) {
        return std::string(R"([{"name": ")") + a + R"(", "scale": [0, 0, 0]}, {"name": ")" + b +
               R"(", "scale": [0, 0, 0]}])";
    };
    // The raw string is closed and reopened where ui and the two zeroKids arrays go in, so
    // brackets have to balance across the pieces. Menu starts inactive, while Opener, its sibling,
    // stays active and can take the click.
    return R"({"objects": [{"name": "Boot", "children": [
      {"name": "UIManager", "components": [)" + ui + R"(]},
      {"name": "GameManager", "components": [{"type": "GameManager"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Money", "components": [{"type": "RectTransform"}, {"type": "TextLabel"}]},
        {"name": "Level", "components": [{"type": "RectTransform"}, {"type": "TextLabel"}]},
        {"name": "Sound", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
        {"name": "Vibration", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
        {"name": "Completed", "children": )" + zeroKids("Card", "Next") + R"(},
        {"name": "Failed", "children": )" + zeroKids("Card", "Retry") + R"(},
        {"name": "Debug", "components": [{"type": "DebugController", "debugScene": "Boot/Canvas/Debug/Opener",
                                          "debugMenu": "Boot/Canvas/Debug/Menu"}], "children": [
          {"name": "Opener", "position": [-400, 700, 0],
           "components": [{"type": "RectTransform", "sizeDelta": [100, 100]},
                          {"type": "DebugSceneManagement", "buttonPrefab": "templates/levelButton.json",
                           "contentObject": "Boot/Canvas/Debug/Menu/Scroll/Content"},
                          {"type": "Image"},
                          {"type": "Button", "onClick": [{"target": "Boot/Canvas/Debug/Opener:DebugSceneManagement",
                                                          "operation": "Clicked"}]}]},
          {"name": "Menu", "active": false, "components": [{"type": "RectTransform", "sizeDelta": [600, 1000]},
                                                           {"type": "DebugMenu"}], "children": [
            {"name": "Card"},
            {"name": "Scroll", "children": [{"name": "Content"}]},
            {"name": "Close", "children": [{"name": "Button", "components": [{"type": "RectTransform"}, {"type": "Image"},
                                                                             {"type": "Button"}]}]}]}]},
        {"name": "Loading", "children": [
          {"name": "Bar", "components": [{"type": "RectTransform"}, {"type": "Slider"}]}]}]}]}]})";
}

// The boot scene under content/scenes/boot.json, with the sprite files it names (their pixels
// play no part in these tests).
inline void writeBootScene(const TempDir& dir, const BootOptions& o) {
    for (const char* sprite : {"on.png", "off.png", "von.png", "voff.png"}) dir.write(std::string("content/") + sprite, "");
    dir.write("content/scenes/boot.json", bootScene(o));
}

// Level scenes differ in file name alone. They carry no UIManager, which exists in the boot scene,
// so a run started directly on a level has none.
inline std::string levelScene(int poolSize) {
    return R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}, {"type": "AudioListener"}]},
      {"name": "PoolSystem", "components": [{"type": "PoolSystem", "pools": [
          {"tag": "moneyText", "prefab": "templates/moneyText.json", "size": )" + std::to_string(poolSize) + R"(}]}]},
      {"name": "UISecondManager", "components": [{"type": "UISecondManager",
          "moneyCreationField": "LevelCanvas/From", "moneyReachingPoint": "LevelCanvas/To"}]},
      {"name": "LevelCanvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "From", "position": [0, 100, 0]}, {"name": "To", "position": [-300, 800, 0]}]}]})";
}

// The content folder in a TempDir and a Simulation over it.
struct BootWorld {
    // The members are initialised before this body runs, so dir already exists for the writes.
    explicit BootWorld(BootOptions o = {}) : options(o) {
        installCoreGame();
        dir.write("content/templates/moneyText.json",
                  R"({"name": "moneyText", "components": [{"type": "RectTransform"},
                      {"type": "TextLabel", "color": [1, 0, 0, 1]}]})");
        dir.write("content/templates/levelButton.json",
                  R"({"name": "LevelButton", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}],
                      "children": [{"name": "Label", "components": [{"type": "TextLabel"}]}]})");
        writeBootScene(dir, o);
        dir.write("content/scenes/side.json", R"({"objects": [{"name": "Side"}]})");
        // Position in this list is the scene's build index. With levels = 2, level0.json gets 2
        // and level1.json gets 3. Each level brings its own leading comma, so zero levels still
        // leave valid JSON.
        std::string list = R"({"scenes": ["scenes/boot.json", "scenes/side.json")";
        for (int i = 0; i < o.levels; ++i) {
            std::string f = "scenes/level" + std::to_string(i) + ".json";
            dir.write("content/" + f, levelScene(o.poolSize));
            list += ", \"" + f + "\"";
        }
        dir.write("content/build.json", list + "]}");
    }
    // A fresh run; prefs in the TempDir file `prefs` (empty: in memory). scene -1: from boot.
    Simulation& start(const std::string& prefs = "", int scene = -1, uint64_t seed = 1) {
        SimOptions so;
        so.session.contentDir = dir.at("content");
        if (!prefs.empty()) so.session.prefsFile = dir.at(prefs);
        so.session.seed = seed;
        so.scene = scene;
        // Destroys the old run before the new one is built. Assigning alone would construct the
        // new Simulation while the old one was still alive, perhaps on the same preference file.
        // References and object pointers from the earlier run end here.
        sim.reset();
        sim = std::make_unique<Simulation>(so);
        // Kept rather than asserted, so a test can check it itself; 0 is success, and -1 means
        // start() has not run yet.
        setupStatus = sim->setup();
        return *sim;
    }
    Runtime& rt() { return sim->runtime(); }
    void runFor(double seconds) {
        // Counts in game time and steps whole frames, so it can end up to a frame late. The 1e-6
        // tolerance absorbs rounding: at 60 frames a second, half a second is 30 steps, even if
        // their sum falls just short of 0.5. Zero or negative seconds take no step.
        double end = rt().time() + seconds;
        while (rt().time() + 1e-6 < end) sim->step();
    }
    SceneObject* at(const char* path) { return rt().findByPath(path); }

    BootOptions options;
    TempDir dir{"sf_core_boot"};
    // Declared after dir, so it is destroyed first, while the folder it reads from and saves to
    // still exists.
    std::unique_ptr<Simulation> sim;
    int setupStatus = -1;
};

}  // namespace sf::test
