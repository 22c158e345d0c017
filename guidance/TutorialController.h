#pragma once
// One tutorial step on the floor: the first time the player walks into its trigger volume it
// runs `a` and is done for good. Its key in the save is its object's name (value 0, only its
// presence counts). With `isBionceki` it waits until the key `biOnceki` exists. A step done
// in an earlier run runs `b` on the level's first frame instead.
#include <string>

#include "platform/scene/Component.h"

namespace sf {
class Collider;
}

namespace sf::game {

class TutorialController : public Component {
public:
    std::string biOnceki;
    bool isBionceki = false;
    EventList a;
    EventList b;

    void onFirstFrame();
    void onBodyEntered(Collider& other);

    static void describe(TypeBuilder<TutorialController>& t) {
        t.field<&TutorialController::biOnceki>("biOnceki");
        t.field<&TutorialController::isBionceki>("isBionceki");
        t.field<&TutorialController::a>("a");
        t.field<&TutorialController::b>("b");
    }
};

}  // namespace sf::game
