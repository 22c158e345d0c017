// `shopfloor validate` on the shipped content, and on a small floor with one of each designer
// fault it must report: one line each, exit status 2.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

struct Result {
    int status = -1;
    std::vector<std::string> lines;  // stderr
};

Result validate(const std::string& contentDir, const sf::test::TempDir& out, const std::string& overlay = "") {
    const std::string cmd = std::string(std::getenv("SF_BINARY_DIR")) + "/app/shopfloor/shopfloor validate --content " +
                            contentDir + (overlay.empty() ? "" : " --overlay " + overlay) + " >" + out.at("out.txt") +
                            " 2>" + out.at("err.txt");
    Result r;
    int rc = std::system(cmd.c_str());
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::istringstream err(out.read("err.txt"));
    for (std::string l; std::getline(err, l);) r.lines.push_back(l);
    return r;
}

TEST(Validate, TheShippedContentHasNoFault) {
    sf::test::TempDir out;
    Result r = validate(std::string(std::getenv("SF_SOURCE_DIR")) + "/content", out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.lines, std::vector<std::string>{});
}

// An overlay is checked as a run reads it: its build list and scenes first, the shipped
// files under it, sounds from both.
TEST(Validate, AnOverlayIsCheckedOverTheShippedContent) {
    const std::string shipped = std::string(std::getenv("SF_SOURCE_DIR")) + "/content";
    sf::test::TempDir overlay;
    overlay.write("build.json", R"({"scenes": ["scenes/boot.json", "scenes/extra.json"]})");
    overlay.write("scenes/extra.json", R"({"objects": [
      {"name": "Ring", "components": [{"type": "SoundEffect", "sound": "sale"}]},
      {"name": "Hum", "components": [{"type": "SoundEffect", "sound": "nosuch"}]}]})");
    sf::test::TempDir out;
    Result r = validate(shipped, out, overlay.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.lines, std::vector<std::string>{"scenes/extra.json: /objects/1/components/0/sound: no sound \"nosuch\" under sounds/"});

    overlay.write("scenes/extra.json", R"({"objects": [{"name": "Ring", "components": [{"type": "SoundEffect", "sound": "sale"}]}]})");
    r = validate(shipped, out, overlay.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.lines, std::vector<std::string>{});
    EXPECT_NE(out.read("out.txt").find("content OK: 2 scenes"), std::string::npos) << out.read("out.txt");
}

TEST(Validate, DesignerFaultsAreOneLineEach) {
    sf::test::TempDir d;
    d.write("build.json", R"({"scenes": ["scenes/a.json", "scenes/b.json"]})");
    // A floor with a crate on it and, apart from it, an island; the seller's middle point lies
    // inside the crate and the buyers' on the island.
    d.write("scenes/a.json", R"({"objects": [
      {"name": "Floor", "position": [0, -0.1, 0], "components": [{"type": "NavSurface", "size": [20, 0.2, 20]}]},
      {"name": "Island", "position": [20, -0.1, 0], "components": [{"type": "NavSurface", "size": [4, 0.2, 4]}]},
      {"name": "Crate", "position": [3, 0, 3], "components": [{"type": "NavObstacle", "size": [2, 1, 2], "offset": [0, 0.5, 0]}]},
      {"name": "Points", "children": [
        {"name": "Spawn", "position": [0, 0, -5]}, {"name": "Middle", "position": [3, 0, 3]},
        {"name": "Exit", "position": [0, 0, -8]}, {"name": "BSpawn", "position": [2, 0, -5]},
        {"name": "BMiddle", "position": [20, 0, 0]}, {"name": "BExit", "position": [1, 0, -8]}]},
      {"name": "Anchors", "components": [{"type": "UISecondManager",
        "customerInstantiatePos": "Points/Spawn", "exitMiddlePoint": "Points/Middle", "exitPointForCustomer": "Points/Exit",
        "customerBuyerInstantiatePos": "Points/BSpawn", "exitMiddlePointBuyerCustomer": "Points/BMiddle",
        "exitPointForCustomerBuyerCustomer": "Points/BExit"}]},
      {"name": "Tutorial", "components": [{"type": "TutorialManager", "arrowFirstPlaceBuyItem": "Tutorial/ArrowA",
        "toplaAlan": "Tutorial/ArrowB", "moneyArrow": "Tutorial/ArrowC"}],
       "children": [{"name": "ArrowA"}, {"name": "ArrowB", "active": false}, {"name": "ArrowC", "active": false}]},
      {"name": "stepA", "components": [{"type": "TutorialController",
        "a": [{"target": "Tutorial/ArrowA", "operation": "SetActive", "argument": false},
              {"target": "Tutorial/ArrowB", "operation": "SetActive", "argument": false}]}]},
      {"name": "ilkalan", "components": [{"type": "TutorialController"}]}]})");
    d.write("scenes/b.json", R"({"objects": [
      {"name": "stepA", "components": [{"type": "TutorialController"}]}]})");
    sf::test::TempDir out;
    Result r = validate(d.path(), out);
    EXPECT_EQ(r.status, 2);
    const std::vector<std::string> expected = {
        "scenes/a.json: Points/Middle: lies 1.55 off the navigation mesh (inside furniture or a wall?)",
        "scenes/a.json: Points/BMiddle: cannot be reached from Points/BSpawn",
        "scenes/a.json: Tutorial/ArrowC: tutorial arrow that no step hides: it stays shown once its step is done",
        "scenes/a.json: ilkalan: tutorial step \"ilkalan\" is one of the game's own preference keys",
        "scenes/b.json: stepA: tutorial step \"stepA\" is used again (first at scenes/a.json: stepA): both would share one saved entry",
    };
    EXPECT_EQ(r.lines, expected);
}

}  // namespace
