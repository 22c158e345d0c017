#pragma once
// The very first hint of a game: a fingertip sliding to and fro over the joystick area with
// "drag to move" beneath it, shown from the moment a shop's player appears until that player
// first walks (moveDistance from where it first stood, whatever moved it: a drag, the keys or
// the autoplay). It then hides for the rest of the run.
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace sf::game {

class MoveHint : public Component {
public:
    Ref<SceneObject> panel;   // shown while the hint is up
    Ref<SceneObject> finger;  // slides sideways under the panel
    float swing = 140;        // canvas units either side of its rest place
    float period = 1.6f;      // seconds per to-and-fro
    float moveDistance = 0.3f;

    bool showing() const;

    void onCreated();
    void onFrame();

    static void describe(TypeBuilder<MoveHint>& t);

private:
    Ref<SceneObject> player_;
    Vec3 playerStart_;
    Vec3 fingerRest_;
    float age_ = 0;
    bool done_ = false;
};

}  // namespace sf::game
