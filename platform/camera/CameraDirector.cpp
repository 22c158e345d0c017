/*
 * Steps the runtime's active brains once a frame and gives access to the director service.
 */
#include "platform/camera/CameraDirector.h"

#include "platform/camera/CameraBrain.h"
#include "platform/camera/detail/ActiveList.h"
#include "platform/scene/RuntimeService.h"

namespace sf {

CameraDirector& CameraDirector::of(Runtime& rt) { return serviceOf<CameraDirector>(rt); }

void CameraDirector::endOfFrame() {
    const auto& brains = detail::ActiveList<CameraBrain>::items(*runtime_);
    // The size is read again on each pass, so a list that grows during a step invalidates nothing.
    for (size_t i = 0; i < brains.size(); ++i) brains[i]->step();
}

std::unique_ptr<RuntimeSystem> makeCameraDirector(Runtime& rt) { return std::make_unique<CameraDirector>(rt); }

}  // namespace sf
