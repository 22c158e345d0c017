/*
 * Turns the elapsed fraction of a run into an eased progress value through one stateless switch
 * over the Ease enum. Many Out curves are their In curve mirrored through the remaining time, and
 * in-out curves join two half-size pieces at 0.5. The back and elastic curves leave the 0 to 1
 * range on the way, so callers must tolerate such values. A name table, indexed by the same enum,
 * serves lookup and listing.
 */
#include "platform/tween/Ease.h"

#include <cmath>

namespace sf {

namespace {

// Sets how far the back curves overshoot: InBack dips to about -0.1 near t = 0.42. The in-out form
// halves its output, so its larger constant keeps the dip near 0.1.
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

// pow(2, x) for the exponential curves.
float exp2f_(float x) { return std::exp2(x); }

// Four parabolas that each reach 1 at their joins, because n equals d squared. The second is
// centred on 1.5/d with half-width 0.5/d, so its edges give 0.25 + 0.75 = 1.
float outBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.f / d) return n * t * t;
    if (t < 2.f / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float pow3(float x) { return x * x * x; }
float pow4(float x) { return x * x * x * x; }
float pow5(float x) { return x * x * x * x * x; }

// Indexed by the enum's integer value, so the order must match the enum. Missing trailing names
// would compile as null pointers, which values() would pass to std::string.
constexpr const char* kNames[kEaseCount] = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
    "InOutFlash",
};

}  // namespace

float easeValue(Ease ease, float t) {
    // The circle curves need this range: beyond 1, InCirc would take the root of a negative
    // number.
    t = clamp01(t);
    const float u = 1.f - t;  // time left
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.f - std::cos(t * kPi * 0.5f);
        case Ease::OutSine: return std::sin(t * kPi * 0.5f);
        case Ease::InOutSine: return 0.5f - 0.5f * std::cos(kPi * t);
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1.f - u * u;
        case Ease::InOutQuad: return t < 0.5f ? 2.f * t * t : 1.f - 2.f * u * u;
        case Ease::InCubic: return pow3(t);
        case Ease::OutCubic: return 1.f - pow3(u);
        case Ease::InOutCubic: return t < 0.5f ? 4.f * pow3(t) : 1.f - 4.f * pow3(u);
        case Ease::InQuart: return pow4(t);
        case Ease::OutQuart: return 1.f - pow4(u);
        case Ease::InOutQuart: return t < 0.5f ? 8.f * pow4(t) : 1.f - 8.f * pow4(u);
        case Ease::InQuint: return pow5(t);
        case Ease::OutQuint: return 1.f - pow5(u);
        // The factor 16 makes both halves meet at the middle: 16 * 0.5^5 = 0.5.
        case Ease::InOutQuint: return t < 0.5f ? 16.f * pow5(t) : 1.f - 16.f * pow5(u);
        // The exponential curves reach only 2^-10 at their flat end; the ends are pinned.
        case Ease::InExpo: return t <= 0.f ? 0.f : exp2f_(10.f * t - 10.f);
        case Ease::OutExpo: return t >= 1.f ? 1.f : 1.f - exp2f_(-10.f * t);
        case Ease::InOutExpo:
            if (t <= 0.f) return 0.f;
            if (t >= 1.f) return 1.f;
            return t < 0.5f ? exp2f_(20.f * t - 10.f) * 0.5f : 1.f - exp2f_(10.f - 20.f * t) * 0.5f;
        case Ease::InCirc: return 1.f - std::sqrt(1.f - t * t);
        case Ease::OutCirc: return std::sqrt(1.f - u * u);
        case Ease::InOutCirc:
            return t < 0.5f ? 0.5f * (1.f - std::sqrt(1.f - 4.f * t * t))
                            : 0.5f * (1.f + std::sqrt(1.f - 4.f * u * u));
        case Ease::InBack: return t * t * ((kBack + 1.f) * t - kBack);
        case Ease::OutBack: return 1.f - u * u * ((kBack + 1.f) * u - kBack);
        case Ease::InOutBack: {
            float a = 2.f * (t < 0.5f ? t : u);
            float v = 0.5f * a * a * ((kBackInOut + 1.f) * a - kBackInOut);
            return t < 0.5f ? v : 1.f - v;
        }
        // Elastic: decaying oscillation, period 0.3 of the run (0.45 for in-out).
        case Ease::InElastic:
            // At t = 0 the formula leaves about -0.0005, so the ends are returned exactly.
            if (t <= 0.f || t >= 1.f) return t;
            return -exp2f_(10.f * t - 10.f) * std::sin((10.f * t - 10.75f) * (2.f * kPi / 3.f));
        case Ease::OutElastic:
            if (t <= 0.f || t >= 1.f) return t;
            return exp2f_(-10.f * t) * std::sin((10.f * t - 0.75f) * (2.f * kPi / 3.f)) + 1.f;
        case Ease::InOutElastic: {
            if (t <= 0.f || t >= 1.f) return t;
            // The phase offset makes the sine -1 at t = 0.5, where both branches then give 0.5.
            float s = std::sin((20.f * t - 11.125f) * (2.f * kPi / 4.5f));
            return t < 0.5f ? -0.5f * exp2f_(20.f * t - 10.f) * s : 0.5f * exp2f_(10.f - 20.f * t) * s + 1.f;
        }
        case Ease::InBounce: return 1.f - outBounce(u);
        case Ease::OutBounce: return outBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? 0.5f * (1.f - outBounce(1.f - 2.f * t)) : 0.5f * (1.f + outBounce(2.f * t - 1.f));
        case Ease::InOutFlash: {
            float s = 0.5f - 0.5f * std::cos(kPi * t);
            // As s runs from 0 to 1 this peaks at 0.2, 0.6 and 1, falling to 0 between, so it
            // still ends at 1.
            return 0.5f - 0.5f * std::cos(5.f * kPi * s);
        }
    }
    // A value without a case progresses linearly.
    return t;
}

const char* easeName(Ease ease) {
    int i = int(ease);
    return i >= 0 && i < kEaseCount ? kNames[i] : "?";
}

std::vector<std::pair<std::string, int>> EnumNames<Ease>::values() {
    std::vector<std::pair<std::string, int>> v;
    v.reserve(kEaseCount);
    for (int i = 0; i < kEaseCount; ++i) v.emplace_back(kNames[i], i);
    return v;
}

}  // namespace sf
