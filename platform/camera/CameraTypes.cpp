/*
 * Requests the type description of each camera component so that it becomes registered.
 */
#include "platform/camera/CameraTypes.h"

namespace sf {

void registerCameraTypes() {
    typeOf<Camera>();
    typeOf<AudioListener>();
    typeOf<VirtualCamera>();
    typeOf<CameraBrain>();
}

}  // namespace sf
