#pragma once
// The frame system of the cameras: at the end of every frame each active CameraBrain of its
// runtime follows its live virtual camera. Register it (makeCameraDirector) before any
// system that draws in endOfFrame, so drawing sees this frame's camera pose; a brain also
// installs one on its own when the session has none.
#include <memory>

#include "platform/scene/Runtime.h"

namespace sf {

class CameraDirector final : public RuntimeSystem {
public:
    explicit CameraDirector(Runtime& rt) : runtime_(&rt) {}
    static CameraDirector& of(Runtime& rt);
    void endOfFrame() override;

private:
    Runtime* runtime_;
};

std::unique_ptr<RuntimeSystem> makeCameraDirector(Runtime& rt);

}  // namespace sf
