#pragma once
// What a level designer can get wrong in a shop and the loader cannot see: checked by
// `shopfloor validate` on the objects of each scene of the build list, built without running
// game code.
//   - every point an agent must reach (customer spawn, middle and exit points, queue slots, a
//     worker's pick-up, delivery and resting points) lies on the navigation mesh the scene
//     starts with and is reachable from its spawn (a worker's: where it stands);
//   - every key stem (a designer-set name from which preference keys are made: tutorial step
//     names, machine upgrade names) is unique over the whole build list and is not one of the
//     game's own keys;
//   - every tutorial arrow (the tutorial manager's three markers and whatever a step shows) is
//     hidden by some step when the player walks into it.
// Each fault is one line: "file: object path: fault".
#include <string>
#include <vector>

namespace sf {
class SceneObject;
}

namespace sf::app {

class ShopChecks {
public:
    // One scene's objects, links resolved.
    void checkScene(const std::string& file, const std::vector<SceneObject*>& roots);
    // After the last scene: the checks over the whole build list.
    void finish();
    const std::vector<std::string>& faults() const { return faults_; }

private:
    struct Stem {
        std::string value, file, where, what;
    };
    void fault(const std::string& file, const std::string& where, const std::string& text);
    std::vector<Stem> stems_;
    std::vector<std::string> faults_;
};

}  // namespace sf::app
