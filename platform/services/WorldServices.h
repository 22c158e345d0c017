#pragma once
// The cameras, particle effects, joystick, haptics and tracking in one place for the
// session's start-up (app/shopfloor/Install.cpp):
//   registerTypeRegistration(registerWorldServicesTypes);
//   for (auto f : worldServicesFactories()) registerSystemFactory(f);   // before drawing
#include <memory>
#include <vector>

#include "platform/scene/Runtime.h"

namespace sf {

// Camera, AudioListener, VirtualCamera, CameraBrain, ParticleEffect and Joystick.
void registerWorldServicesTypes();

using WorldServiceFactory = std::unique_ptr<RuntimeSystem> (*)(Runtime&);
// Screen, CameraDirector, Haptics, Tracking, in that order.
std::vector<WorldServiceFactory> worldServicesFactories();

}  // namespace sf
