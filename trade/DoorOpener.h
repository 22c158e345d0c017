#pragma once
// A sliding double door: its object carries a trigger volume around the doorway and has the
// two leaves as its first two children, placed closed, with the doorway along world x. The
// leaves slide 0.75 apart along world x in 0.2 s when the player or a customer comes in, and
// back when the last of them has gone: the door counts who is inside, so a customer leaving
// does not shut it on the player still standing in it. A body destroyed, deactivated or
// switched off inside counts as leaving (the physics reports its leave at once).
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/world/Collider.h"

namespace sf::game {

class DoorOpener : public Component {
public:
    Ref<SceneObject> leftDoor;   // child 0
    Ref<SceneObject> rightDoor;  // child 1
    Vec3 targetPosLeft;          // open: start - 0.75 along world x
    Vec3 targetPosRight;         // open: start + 0.75 along world x
    Vec3 targetPosLeftClose;     // closed: the start positions
    Vec3 targetPosRightClose;

    static constexpr float kSlide = 0.75f;        // world units
    static constexpr float kSlideSeconds = 0.2f;

    void onFirstFrame();
    void onBodyEntered(Collider& other);
    void onBodyLeft(Collider& other);
    void onDeactivated();

    void OpenDoor();
    void CloseDoor();
    // Qualifying bodies inside now.
    int insideCount() const { return int(inside_.size()); }

    static void describe(TypeBuilder<DoorOpener>& t);

private:
    static bool Qualifies(const SceneObject& o);
    void slide(Vec3 left, Vec3 right);
    std::vector<Ref<Collider>> inside_;
    Tween leftTween_, rightTween_;
};

}  // namespace sf::game
