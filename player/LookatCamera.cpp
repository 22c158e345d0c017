/*
 * Uses the camera's rotation and not its position, so labels anywhere in the view stay parallel to
 * the screen.
 */
#include "player/LookatCamera.h"

namespace sf::game {

void LookatCamera::onFirstFrame() { camera = Camera::main(runtime()); }

void LookatCamera::onFrame() {
    Camera* cam = camera.get();
    if (!cam) return;
    const Quat r = cam->object().rotation();
    object().lookAt(object().position() + r * Vec3{0, 0, -1}, r * Vec3{0, 1, 0});
}

}  // namespace sf::game
