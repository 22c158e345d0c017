/*
 * Bundles three type registrations into one call and hands out four system factories as plain
 * function pointers; no system is built until a caller invokes them.
 */
#include "platform/services/WorldServices.h"

#include "platform/camera/CameraTypes.h"
#include "platform/effects/ParticleEffect.h"
#include "platform/input/Joystick.h"
#include "platform/services/Haptics.h"
#include "platform/services/Tracking.h"

namespace sf {

void registerWorldServicesTypes() {
    registerCameraTypes();
    registerEffectsTypes();
    registerInputTypes();
}

std::vector<WorldServiceFactory> worldServicesFactories() {
    return {&makeScreen, &makeCameraDirector, &makeHaptics, &makeTracking};
}

}  // namespace sf
