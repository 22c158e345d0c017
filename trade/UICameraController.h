#pragma once
// Confetti over the interface: shown when a level is completed (Events::LevelCompletedEvent),
// hidden when the next level starts (Events::StopConfettiesEvent). Listens while active.
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace sf::game {

class UICameraController : public Component {
public:
    Ref<SceneObject> _particleConfetiEffect;

    void onActivated();
    void onDeactivated();
    void EnableConfetties();
    void DisableConfetties();

    static void describe(TypeBuilder<UICameraController>& t);

private:
    int onCompleted_ = 0;
    int onStop_ = 0;
};

}  // namespace sf::game
