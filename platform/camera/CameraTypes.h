#pragma once
// Hooks of the camera facility into a game session. At start-up:
//   registerTypeRegistration(registerCameraTypes);
//   registerSystemFactory(makeScreen);
//   registerSystemFactory(makeCameraDirector);   // before the drawing system
#include "platform/camera/AudioListener.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/CameraDirector.h"
#include "platform/camera/Screen.h"
#include "platform/camera/VirtualCamera.h"

namespace sf {

// Describes Camera, AudioListener, VirtualCamera and CameraBrain so content can name them.
void registerCameraTypes();

}  // namespace sf
