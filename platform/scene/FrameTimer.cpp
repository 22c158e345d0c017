#include "platform/scene/FrameTimer.h"

#include <algorithm>

namespace sf {

FrameStep FrameTimer::advance(float real, float timeScale) {
    FrameStep s;
    real = std::clamp(real, 0.0f, kMaxFrameDuration);
    s.frameDuration = real * std::max(0.0f, timeScale);
    accumulator_ += s.frameDuration;
    // A tolerance of a microsecond keeps 50 frames of 0.02 s from losing a step to rounding.
    while (accumulator_ + 1e-6 >= kFixedStep) {
        accumulator_ -= kFixedStep;
        ++s.physicsSteps;
    }
    if (accumulator_ < 0) accumulator_ = 0;
    return s;
}

}  // namespace sf
