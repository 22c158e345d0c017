#pragma once
// Steps every running animator of one runtime in the frame's animation step. Animators join
// its list when they become active (and when it is created, for those already active) and
// leave it once they are disabled or destroyed; the list keeps the order they joined in.
//
// The owner adds it to the runtime (rt.addSystem) and removes it before destroying it if the
// runtime outlives it; GameSession does both for systems made by its factories.
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/scene/Ref.h"
#include "platform/scene/Runtime.h"

namespace sf {

class Animator;

class AnimatorSystem : public RuntimeSystem {
public:
    explicit AnimatorSystem(Runtime& rt);
    ~AnimatorSystem() override;

    FrameProfiler::Section profileSection() const override { return FrameProfiler::Animators; }

    void animation(float dt) override;
    void refreshDrawnPoses() override;

    // Called by an animator that became active; animators added during a step are first
    // stepped in the next frame.
    void add(Animator& animator);
    // Animators in the list (some may have stopped since the last step).
    size_t listedCount() const { return animators_.size(); }
    Runtime& runtime() const { return rt_; }

private:
    Runtime& rt_;
    std::vector<Ref<Animator>> animators_;
    // Animator::stops() when the list was last swept of the stopped and the destroyed: while
    // it holds, none of those listed since has stopped or gone, and the sweep is skipped.
    uint64_t sweptAt_ = ~uint64_t(0);
};

// For registerSystemFactory.
std::unique_ptr<RuntimeSystem> makeAnimatorSystem(Runtime& rt);

}  // namespace sf
