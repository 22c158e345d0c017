#pragma once
// Turns a frame's real duration into the frame's game duration and the number of fixed
// physics steps to run, from time accumulated across frames.
#include <cstdint>

namespace sf {

struct FrameStep {
    float frameDuration = 0;  // scaled game seconds of this frame
    int physicsSteps = 0;     // fixed steps to run this frame, 0..maxStepsPerFrame
};

class FrameTimer {
public:
    static constexpr float kFixedStep = 0.02f;
    // A frame longer than this (a hitch, a breakpoint) counts as this long, so that the game
    // does not jump or spiral into more and more physics steps.
    static constexpr float kMaxFrameDuration = 1.0f / 3.0f;
    // At most this many physics steps run in one frame (half a second of physics); time
    // owed beyond them is dropped, so at a large time scale physics falls behind game time
    // instead of the frame taking longer and longer.
    static constexpr int kMaxStepsPerFrame = 25;
    // Time scales above this count as this (a frame then covers at most 33 game seconds).
    static constexpr float kMaxTimeScale = 100.0f;

    FrameStep advance(float realDuration, float timeScale);
    double accumulated() const { return accumulator_; }
    void reset() { accumulator_ = 0; }

private:
    double accumulator_ = 0;
};

}  // namespace sf
