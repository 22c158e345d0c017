#pragma once
// The trash can: while the player stands in its trigger volume the lid is open and every
// carried item is thrown in, bottom of the carry stack first, one every 0.25 s from 0.1 s
// after entering, whatever its kind and state. An item stays carried while it flies and leaves
// the list when it lands in the can, where it is destroyed. Any body leaving the volume stops
// the throwing and closes the lid; items in the air still land, the rest stay carried.
#include "platform/anim/Animator.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/Collider.h"

namespace sf::game {

class PlayerStackController;

class TrashCanController : public Component {
public:
    RoutineHandle DeleteCorotine;
    Ref<SceneObject> trashPos;  // the point inside the can items are thrown to
    Ref<Animator> anim;         // its bool "open" shows the lid open; found on the first frame

    static constexpr const char* OPEN_BOOL_ANIM = "open";
    static constexpr float kFirstThrow = 0.1f;   // seconds after entering
    static constexpr float kThrowGap = 0.25f;    // seconds between throws
    static constexpr float kJumpPower = 0.5f;
    static constexpr float kJumpSeconds = 0.25f;

    void onFirstFrame();
    void onBodyEntered(Collider& other);
    void onBodyLeft(Collider& other);

    Routine StartDeleting(Ref<PlayerStackController> stackController);

    static void describe(TypeBuilder<TrashCanController>& t);

private:
    void setOpen(bool open);
};

}  // namespace sf::game
