#include "platform/scene/FrameTimer.h"

#include <algorithm>
#include <cmath>

namespace sf {

FrameStep FrameTimer::advance(float real, float timeScale) {
    FrameStep s;
    real = std::clamp(real, 0.0f, kMaxFrameDuration);
    // NaN and negative scales stop time; huge ones are held at the limit.
    const float scale = timeScale > 0 ? std::min(timeScale, kMaxTimeScale) : 0.0f;
    s.frameDuration = real * scale;
    accumulator_ += s.frameDuration;
    // A tolerance of a microsecond keeps 50 frames of 0.02 s from losing a step to rounding.
    while (accumulator_ + 1e-6 >= kFixedStep && s.physicsSteps < kMaxStepsPerFrame) {
        accumulator_ -= kFixedStep;
        ++s.physicsSteps;
    }
    // What the cap left over is dropped, all but the part of a step that is not yet due.
    if (accumulator_ >= kFixedStep) accumulator_ = std::fmod(accumulator_, double(kFixedStep));
    if (accumulator_ < 0) accumulator_ = 0;
    return s;
}

}  // namespace sf
