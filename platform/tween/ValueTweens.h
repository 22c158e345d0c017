#pragma once
// Tweens of any value reached through a getter and a setter: the interface toolkit builds
// colour and fade of graphics and slider values on these.
//
//   tweenFloat(slider.object(), [s = Ref<Slider>(slider)] { return s->value(); },
//              [s = Ref<Slider>(slider)](float v) { s->setValue(v); }, 1.0f, 0.25f);
//
// `owner` is a scene object or a component; when it is destroyed the tween dies before
// calling the setter again. The getter is called once, when the tween starts playing (after
// its delay); the setter on every step. Getter and setter may capture up to 48 bytes each
// without a heap allocation. Capture Refs rather than raw pointers to anything that may go
// before the owner does.
#include "platform/math/Math.h"
#include "platform/tween/Tween.h"

namespace sf {

class Object;

namespace detail {
using ValueGetter = InlineFunction<void(float*)>;
using ValueSetter = InlineFunction<void(const float*)>;
// components: 1 (float), 3 (Vec3) or 4 (Color); end holds that many floats.
Tween startValueTween(const Object& owner, int components, ValueGetter get, ValueSetter set, const float* end,
                      float duration);
}  // namespace detail

// Get: float(), Set: void(float).
template <class Get, class Set>
Tween tweenFloat(const Object& owner, Get getter, Set setter, float end, float duration) {
    const float e[1] = {end};
    return detail::startValueTween(
        owner, 1, [g = std::move(getter)](float* out) mutable { out[0] = float(g()); },
        [s = std::move(setter)](const float* v) mutable { s(v[0]); }, e, duration);
}

// Get: Vec3(), Set: void(Vec3).
template <class Get, class Set>
Tween tweenVec3(const Object& owner, Get getter, Set setter, Vec3 end, float duration) {
    const float e[3] = {end.x, end.y, end.z};
    return detail::startValueTween(
        owner, 3,
        [g = std::move(getter)](float* out) mutable {
            Vec3 v = g();
            out[0] = v.x, out[1] = v.y, out[2] = v.z;
        },
        [s = std::move(setter)](const float* v) mutable { s(Vec3{v[0], v[1], v[2]}); }, e, duration);
}

// Get: Color(), Set: void(Color). The channels run unclamped (an overshooting ease may leave
// [0, 1] on the way); the end value is exact.
template <class Get, class Set>
Tween tweenColor(const Object& owner, Get getter, Set setter, Color end, float duration) {
    const float e[4] = {end.r, end.g, end.b, end.a};
    return detail::startValueTween(
        owner, 4,
        [g = std::move(getter)](float* out) mutable {
            Color c = g();
            out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
        },
        [s = std::move(setter)](const float* v) mutable { s(Color{v[0], v[1], v[2], v[3]}); }, e, duration);
}

}  // namespace sf
