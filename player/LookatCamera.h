#pragma once
// Keeps an object (a label, a sign) turned to the main camera: its forward axis points
// against the camera's viewing direction and its up axis matches the camera's.
#include "platform/camera/Camera.h"
#include "platform/scene/Component.h"

namespace sf::game {

class LookatCamera : public Component {
public:
    Ref<Camera> camera;  // the main camera, taken on the first frame

    void onFirstFrame();
    void onFrame();
    static void describe(TypeBuilder<LookatCamera>& t) { t.field<&LookatCamera::camera>("camera"); }
};

}  // namespace sf::game
