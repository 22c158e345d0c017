#include "platform/render/ShadeCurve.h"

#include <algorithm>
#include <cmath>

namespace sf::render {

float shownChannel(float x) {
    // shoulder() and toDisplay() of the mesh program (detail/Shaders.cpp).
    constexpr float k = 0.75f, a = 0.484f, b = 0.83f;
    const float t = std::max(x - k, 0.f) * (1.f / (1.f - k));
    const float at = a * t;
    const float c = std::max(std::min(x, k) + (1.f - k) * (t + at * t) / (1.f + t * (b + at)), 0.f);
    const float s1 = std::sqrt(c), s2 = std::sqrt(s1);
    return s1 * (1.07075844f + 0.07953878f * c) + 0.05509745f * s2 - 0.20463724f * c;
}

bool shadeCurveHolds(Vec3 toLight, Vec3 light, Vec3 ambientBase, Vec3 ambientSlope, float shadowStrength) {
    const float k = std::clamp(shadowStrength, 0.f, 1.f);
    const Vec3 l = toLight.normalized();
    for (int c = 0; c < 3; ++c) {
        const float sun = std::max(light[c], 0.f);
        // The brightest facing: base + slope n.y + sun max(n.l, 0) over unit n is largest
        // where n runs along slope e_y + sun l (or straight up or down when that is darker).
        const Vec3 rise = Vec3{0, ambientSlope[c], 0} + l * sun;
        const float brightest = ambientBase[c] + std::max(rise.length(), std::fabs(ambientSlope[c]));
        if (!(brightest <= kShadeCurveBrightest)) return false;
        // The least share a shadow leaves: (ambient + (1 - k) sun d) / (ambient + sun d)
        // falls as the ambient falls and as the sun's share d rises, so the darkest ambient
        // taken with the full sun bounds it from below.
        const float darkest = std::max(ambientBase[c] - std::fabs(ambientSlope[c]), 0.f);
        if (darkest + sun > 0 && (darkest + (1.f - k) * sun) < kShadeCurveLeastShadowShare * (darkest + sun))
            return false;
    }
    return true;
}

}  // namespace sf::render
