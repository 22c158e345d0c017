/*
 * Moves, turns and scales objects over several frames. Each routine captures its start and end
 * values, then awaits stepLoop, which supplies a progress value t once per frame to a lambda that
 * applies it. Objects are looked up through their Ref at every step, because they may be destroyed
 * between frames.
 */
#include "core/Helper.h"

#include "platform/scene/Runtime.h"

namespace sf::game {

namespace {
float frameDuration() { return Runtime::current() ? Runtime::current()->deltaTime() : 0.f; }

// The step loop every motion routine shares: elapsed += the frame's duration, then
// apply(clamp(elapsed / duration)), then wait a frame; the first step in the frame the routine
// starts. apply returns false once its object is gone, which ends the routine.
template <class Apply>
Routine stepLoop(float duration, Apply apply) {
    // With a duration of 0.1 s and frames of 0.04 s, t is 0.4, 0.8 and then 1, since 0.12 / 0.1 is
    // clamped. The loop condition also keeps a duration of zero from reaching the division.
    float elapsed = 0;
    while (elapsed < duration) {
        elapsed += frameDuration();
        if (!apply(clamp01(elapsed / duration))) co_return;
        co_await nextFrame();
    }
}
}  // namespace

Routine Helper::ScaleChanger(Ref<SceneObject> obj, Vec3 startScale, Vec3 finishScale, float duration) {
    // The lambda may capture by reference: the parameters live in this coroutine's frame, which
    // stays suspended here until stepLoop ends.
    co_await stepLoop(duration, [&](float t) {
        SceneObject* o = obj.get();
        if (o) o->setLocalScale(lerp(startScale, finishScale, t));
        return o != nullptr;
    });
}

Routine Helper::RotationChanger(Ref<SceneObject> obj, Vec3 startRotation, Vec3 finishRotation, float duration) {
    co_await stepLoop(duration, [&](float t) {
        SceneObject* o = obj.get();
        if (o) o->setEulerAngles(lerp(startRotation, finishRotation, t));
        return o != nullptr;
    });
}

Routine Helper::MovetoPoint(Ref<SceneObject> obj, Vec3 stopPos, float duration) {
    SceneObject* o0 = obj.get();
    if (!o0) co_return;
    // Read once, so every step interpolates from the same start rather than from the previous
    // step's result.
    Vec3 p0 = o0->position();
    co_await stepLoop(duration, [&](float t) {
        SceneObject* o = obj.get();
        if (o) o->setPosition(lerp(p0, stopPos, t));
        return o != nullptr;
    });
}

Routine Helper::MovetoMovingObject(Ref<SceneObject> obj, Ref<SceneObject> target, float duration) {
    SceneObject* o0 = obj.get();
    if (!o0) co_return;
    Vec3 p0 = o0->position();
    co_await stepLoop(duration, [&](float t) {
        SceneObject* o = obj.get();
        SceneObject* tg = target.get();
        // The target's position is read at each step, so the last one, with t = 1, lands where the
        // target is then.
        if (o && tg) o->setPosition(lerp(p0, tg->position(), t));
        return o && tg;
    });
}

Routine Helper::MovetoMovingObjectWithRising(Ref<SceneObject> obj, Ref<SceneObject> target, float duration) {
    SceneObject* o0 = obj.get();
    SceneObject* t0 = target.get();
    if (!o0 || !t0) co_return;
    Vec3 p0 = o0->position();
    Vec3 r0 = p0 - ((p0 + t0->position()) * 0.5f - Vec3{0, 1, 0});
    co_await stepLoop(duration, [&](float t) {
        SceneObject* o = obj.get();
        SceneObject* tg = target.get();
        if (!o || !tg) return false;
        Vec3 tp = tg->position();
        Vec3 c = (p0 + tp) * 0.5f - Vec3{0, 1, 0};
        // At t = 1 the centre cancels out, c + (tp - c) = tp, so the object reaches the target
        // however far it has moved.
        o->setPosition(c + slerp(r0, tp - c, t));
        return true;
    });
}

Routine Helper::MovetoPointWithRising(Ref<SceneObject> obj, Vec3 jumpPoint, float duration) {
    SceneObject* o0 = obj.get();
    if (!o0) co_return;
    Vec3 p0 = o0->position();
    // From (0,0,0) to (4,0,0) the centre is (2,-1,0) and the offsets are (-2,1,0) and (2,1,0).
    // Turning one into the other passes about (2,1.24,0) halfway, which gives the rise.
    Vec3 c = (p0 + jumpPoint) * 0.5f - Vec3{0, 1, 0};
    Vec3 r0 = p0 - c, r1 = jumpPoint - c;
    co_await stepLoop(duration, [&](float t) {
        SceneObject* o = obj.get();
        if (o) o->setPosition(c + slerp(r0, r1, t));
        return o != nullptr;
    });
}

Routine Helper::FadeIn(Vec3 targetSize, Ref<SceneObject> panel, float fadeInOutDuration) {
    co_await seconds(0.3f);
    for (int i = 0;; ++i) {
        SceneObject* p = panel.get();
        if (!p || i >= p->childCount()) co_return;
        // With three children, i = 0, 1, 2 picks child 2, 1, 0.
        Ref<SceneObject> child = p->child(p->childCount() - 1 - i);
        Vec3 initial = child->localScale();
        co_await stepLoop(fadeInOutDuration, [&](float t) {
            // A destroyed child ends only its own scaling; the outer loop carries on with the next
            // index.
            SceneObject* c = child.get();
            if (c) c->setLocalScale(lerp(initial, targetSize, t));
            return c != nullptr;
        });
        co_await seconds(0.1f);
    }
}

}  // namespace sf::game
