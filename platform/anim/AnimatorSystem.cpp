#include "platform/anim/AnimatorSystem.h"

#include "platform/anim/Animator.h"
#include "platform/scene/SceneObject.h"

namespace sf {

AnimatorSystem::AnimatorSystem(Runtime& rt) : rt_(rt) {
    rt.forEachObject([this](SceneObject& o) {
        for (Component* c : o.components())
            if (auto* a = dynamic_cast<Animator*>(c); a && a->running_ && !a->listed_) add(*a);
    });
}

AnimatorSystem::~AnimatorSystem() {
    for (const Ref<Animator>& r : animators_)
        if (Animator* a = r.get()) a->listed_ = false;
}

void AnimatorSystem::add(Animator& a) {
    if (a.listed_) return;
    a.listed_ = true;
    animators_.push_back(Ref<Animator>(&a));
}

void AnimatorSystem::animation(float dt) {
    const size_t n = animators_.size();
    const bool drawing = rt_.drawing();
    for (size_t i = 0; i < n; ++i)
        // A copy: a step that starts another animator adds to the list.
        if (const Ref<Animator> self = animators_[i]; Animator* a = self.get())
            if (a->running_) a->advance(dt, drawing, rt_.hierarchyVersion(), self);
    // Drop the stopped and the destroyed, keeping the order (it decides whose events fire
    // first within a frame).
    if (Animator::stops() == sweptAt_) return;
    sweptAt_ = Animator::stops();
    size_t w = 0;
    for (size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i].get();
        if (!a) continue;
        if (!a->running_) {
            a->listed_ = false;
            continue;
        }
        animators_[w++] = animators_[i];
    }
    animators_.resize(w);
}

void AnimatorSystem::refreshDrawnPoses() {
    // Stopped animators caught up when they stopped.
    for (const Ref<Animator>& r : animators_)
        if (Animator* a = r.get(); a && a->running_) a->refreshDrawnPoses();
}

std::unique_ptr<RuntimeSystem> makeAnimatorSystem(Runtime& rt) { return std::make_unique<AnimatorSystem>(rt); }

}  // namespace sf
