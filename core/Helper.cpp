#include "core/Helper.h"

#include "platform/scene/Runtime.h"

namespace sf::game {

namespace {
float frameDuration() { return Runtime::current() ? Runtime::current()->deltaTime() : 0.f; }
}  // namespace

Routine Helper::ScaleChanger(Ref<SceneObject> obj, Vec3 startScale, Vec3 finishScale, float duration) {
    float elapsed = 0;
    while (elapsed < duration) {
        elapsed += frameDuration();
        SceneObject* o = obj.get();
        if (!o) co_return;
        o->setLocalScale(lerp(startScale, finishScale, clamp01(elapsed / duration)));
        co_await nextFrame();
    }
}

Routine Helper::RotationChanger(Ref<SceneObject> obj, Vec3 startRotation, Vec3 finishRotation, float duration) {
    float elapsed = 0;
    while (elapsed < duration) {
        elapsed += frameDuration();
        SceneObject* o = obj.get();
        if (!o) co_return;
        o->setEulerAngles(lerp(startRotation, finishRotation, clamp01(elapsed / duration)));
        co_await nextFrame();
    }
}

Routine Helper::MovetoPoint(Ref<SceneObject> obj, Vec3 stopPos, float duration) {
    SceneObject* o0 = obj.get();
    if (!o0) co_return;
    Vec3 p0 = o0->position();
    float elapsed = 0;
    while (elapsed < duration) {
        elapsed += frameDuration();
        SceneObject* o = obj.get();
        if (!o) co_return;
        o->setPosition(lerp(p0, stopPos, clamp01(elapsed / duration)));
        co_await nextFrame();
    }
}

Routine Helper::MovetoMovingObject(Ref<SceneObject> obj, Ref<SceneObject> target, float duration) {
    SceneObject* o0 = obj.get();
    if (!o0) co_return;
    Vec3 p0 = o0->position();
    float elapsed = 0;
    while (elapsed < duration) {
        elapsed += frameDuration();
        SceneObject* o = obj.get();
        SceneObject* t = target.get();
        if (!o || !t) co_return;
        o->setPosition(lerp(p0, t->position(), clamp01(elapsed / duration)));
        co_await nextFrame();
    }
}

Routine Helper::MovetoMovingObjectWithRising(Ref<SceneObject> obj, Ref<SceneObject> target, float duration) {
    SceneObject* o0 = obj.get();
    SceneObject* t0 = target.get();
    if (!o0 || !t0) co_return;
    Vec3 p0 = o0->position();
    Vec3 c0 = (p0 + t0->position()) * 0.5f - Vec3{0, 1, 0};
    Vec3 r0 = p0 - c0;
    float elapsed = 0;
    while (elapsed < duration) {
        elapsed += frameDuration();
        SceneObject* o = obj.get();
        SceneObject* t = target.get();
        if (!o || !t) co_return;
        Vec3 tp = t->position();
        Vec3 c = (p0 + tp) * 0.5f - Vec3{0, 1, 0};
        o->setPosition(c + slerp(r0, tp - c, clamp01(elapsed / duration)));
        co_await nextFrame();
    }
}

Routine Helper::MovetoPointWithRising(Ref<SceneObject> obj, Vec3 jumpPoint, float duration) {
    SceneObject* o0 = obj.get();
    if (!o0) co_return;
    Vec3 p0 = o0->position();
    Vec3 c = (p0 + jumpPoint) * 0.5f - Vec3{0, 1, 0};
    Vec3 r0 = p0 - c, r1 = jumpPoint - c;
    float elapsed = 0;
    while (elapsed < duration) {
        elapsed += frameDuration();
        SceneObject* o = obj.get();
        if (!o) co_return;
        o->setPosition(c + slerp(r0, r1, clamp01(elapsed / duration)));
        co_await nextFrame();
    }
}

Routine Helper::FadeIn(Vec3 targetSize, Ref<SceneObject> panel, float fadeInOutDuration) {
    co_await seconds(0.3f);
    for (int i = 0;; ++i) {
        SceneObject* p = panel.get();
        if (!p || i >= p->childCount()) co_return;
        Ref<SceneObject> child = p->child(p->childCount() - 1 - i);
        Vec3 initial = child->localScale();
        float elapsed = 0;
        while (elapsed < fadeInOutDuration) {
            elapsed += frameDuration();
            SceneObject* c = child.get();
            if (!c) break;
            c->setLocalScale(lerp(initial, targetSize, clamp01(elapsed / fadeInOutDuration)));
            co_await nextFrame();
        }
        co_await seconds(0.1f);
    }
}

}  // namespace sf::game
