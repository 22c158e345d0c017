#pragma once
// Easing curves: f(t) for t in [0, 1], with f(0) = 0 and f(1) = 1. Back and Elastic overshoot
// the [0, 1] range on the way; Bounce and InOutFlash go back and forth; the others rise
// monotonically. Designers pick them by name in content ("OutQuad", "InOutBack", ...).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/TypeInfo.h"

namespace sf {

enum class Ease : int32_t {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,            // overshoot 1.70158 (about 10 %)
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
    // Blinks: (1 - cos(5 pi s)) / 2 with s = InOutSine(t). The value runs 0 -> 1 -> 0 -> 1 -> 0
    // -> 1, slow at both ends and fastest in the middle, and ends on 1. Made for fades of a
    // graphic that should flash a few times and stay visible.
    InOutFlash,
};
constexpr int kEaseCount = int(Ease::InOutFlash) + 1;

// The ease a tween gets when none is named.
constexpr Ease kDefaultEase = Ease::OutQuad;

// f(t). t outside [0, 1] is clamped.
float easeValue(Ease ease, float t);
// "OutQuad"; "?" for a value outside the enumeration.
const char* easeName(Ease ease);

template <>
struct EnumNames<Ease> {
    static std::vector<std::pair<std::string, int>> values();
};

}  // namespace sf
