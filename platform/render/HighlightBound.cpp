#include "platform/render/HighlightBound.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/render/PrimitiveMesh.h"

namespace sf::render {

namespace {

// What the highlight may add to a channel and still move it by no more than this many 8-bit
// steps on screen.
constexpr float kInvisibleSteps = 0.1f;
// A face is cut into quarters this many times at most where its whole is too wide to bound.
constexpr int kSplits = 5;

// The lit shader's tone curve and display gamma (shoulder and toDisplay in Shaders.cpp), on
// one channel: what a linear value shows as. It only rises and it bends down, so a given
// addition shows the most on the darkest value it can be added to.
float shown(float x) {
    constexpr float k = 0.75f, a = 0.484f, b = 0.83f;
    const float t = std::max(x - k, 0.f) * (1.f / (1.f - k));
    const float at = a * t;
    float c = std::min(x, k) + (1.f - k) * (t + at * t) / (1.f + t * (b + at));
    c = std::max(c, 0.f);
    const float s1 = std::sqrt(c), s2 = std::sqrt(s1);
    return s1 * (1.07075844f + 0.07953878f * c) + 0.05509745f * s2 - 0.20463724f * c;
}

// (n.h)^48 by squaring, as the shader takes it.
float power48(float c) {
    const float h2 = c * c, h4 = h2 * h2, h8 = h4 * h4, h16 = h8 * h8;
    return h16 * h16 * h16;
}

}  // namespace

HighlightBound::HighlightBound(Vec3 eye, Vec3 toLight, Vec3 light, Vec3 ambientBase, Vec3 ambientSlope,
                               float shadowStrength)
    : eye_(eye),
      toLight_(toLight.normalized()),
      light_(light),
      ambientBase_(ambientBase),
      ambientSlope_(ambientSlope),
      shadowStrength_(std::clamp(shadowStrength, 0.f, 1.f)) {}

void HighlightBound::setView(const Mat4& viewProj) {
    // The six planes of the view as rows of the matrix (w +- x, w +- y, w +- z), scaled to a
    // unit normal so a distance compares with a radius in world units.
    for (int k = 0; k < 3; ++k)
        for (int sign = 0; sign < 2; ++sign) {
            float* p = planes_[k * 2 + sign];
            for (int c = 0; c < 4; ++c) p[c] = viewProj.at(3, c) + (sign ? -1.f : 1.f) * viewProj.at(k, c);
            const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            if (!(len > 0)) return;
            for (int c = 0; c < 4; ++c) p[c] /= len;
        }
    hasView_ = true;
}

bool HighlightBound::unseen(Vec3 centre, float radius) const {
    if (!hasView_) return false;
    for (const auto& p : planes_)
        if (p[0] * centre.x + p[1] * centre.y + p[2] * centre.z + p[3] < -radius) return true;
    return false;
}

float HighlightBound::largestCosine(Vec3 normal, Vec3 centre, float radius) const {
    const Vec3 toEye = eye_ - centre;
    const float d = toEye.length();
    if (!(d > radius * 1.001f) || !(d > 1e-6f)) return 1;
    const Vec3 v0 = toEye * (1.f / d);
    // The directions to the eye from points of the ball stay within alpha of v0, where
    // sin(alpha) = radius / d; tan(alpha) stands in for alpha, a little larger.
    const float sinA = radius / d, cosA = std::sqrt(1.f - sinA * sinA);
    const float alpha = sinA / cosA;
    // h = (l + v) / |l + v| turns at most |dv| / |l + v| = |dv| / (2 cos(theta / 2)) as v
    // turns, theta being the angle between l and v; along the way theta stays under
    // theta0 + alpha, and cos((theta0 + alpha) / 2) = sqrt((1 + cos(theta0 + alpha)) / 2).
    const float cosT = std::clamp(dot(toLight_, v0), -1.f, 1.f), sinT = std::sqrt(1.f - cosT * cosT);
    const float cosWidest = cosT * cosA - sinT * sinA;
    if (!(cosWidest > -0.98f)) return 1;  // the light nearly behind the surface as the eye sees it
    const float beta = alpha / (2.f * std::sqrt(0.5f * (1.f + cosWidest)));
    // The largest cos(angle - b) for b up to beta, where cos(angle) = n.h0: at most
    // cos(angle) cos(beta) + sin(angle) beta, and cos(beta) is over 1 - beta^2 / 2.
    const float c = std::clamp(dot(normal, (toLight_ + v0).normalized()), -1.f, 1.f), s = std::sqrt(1.f - c * c);
    const float reach = c >= 0 ? c + s * beta : c * (1.f - 0.5f * beta * beta) + s * beta;
    return std::min(reach, 1.f);
}

// A face as the eye sees it: its normal and, on each channel, the least it holds (ambient,
// and the sun through the deepest shadow) and how that shows.
struct HighlightBound::Face {
    Vec3 normal;
    float floor[3];
    float shown[3];
};

bool HighlightBound::shows(const Face& face, float cosine) const {
    const float p = 0.12f * power48(cosine);
    // Under 1e-9 nothing shows even on black: the curve rises by 0.08 of a step there.
    if (p * std::max({light_.x, light_.y, light_.z}) < 1e-9f) return false;
    for (int c = 0; c < 3; ++c)
        if (shown(face.floor[c] + p * light_[c]) - face.shown[c] > kInvisibleSteps / 255.f) return true;
    return false;
}

bool HighlightBound::showsOn(const Face& face, Vec3 centre, Vec3 u, Vec3 v, int depth) const {
    // Every point of the patch is within |u| + |v| of its centre.
    const float radius = u.length() + v.length();
    if (unseen(centre, radius) || !shows(face, largestCosine(face.normal, centre, radius))) return false;
    return depth == kSplits || showsOnQuarters(face, centre, u, v, depth);
}

bool HighlightBound::showsOnQuarters(const Face& face, Vec3 centre, Vec3 u, Vec3 v, int depth) const {
    const Vec3 hu = u * 0.5f, hv = v * 0.5f;
    for (const float su : {-1.f, 1.f})
        for (const float sv : {-1.f, 1.f})
            if (showsOn(face, centre + hu * su + hv * sv, hu, hv, depth + 1)) return true;
    return false;
}

template <class Visit>
bool HighlightBound::forFaces(Primitive primitive, const float (&model)[16], Vec3 albedo, bool& unbounded,
                              Visit&& visit) const {
    unbounded = false;
    Vec3 axes[3];
    float lengths[3];
    for (int c = 0; c < 3; ++c) {
        axes[c] = {model[c * 4], model[c * 4 + 1], model[c * 4 + 2]};
        lengths[c] = axes[c].length();
    }
    const Vec3 centre{model[12], model[13], model[14]};
    // The unit primitives span [-0.5, 0.5] along their axes (a plane has no height, a quad no
    // depth); their normals are the model's columns, as the vertex stage derives them.
    struct Side {
        int axis;
        float sign;
    };
    static constexpr Side kBox[] = {{0, 1}, {0, -1}, {1, 1}, {1, -1}, {2, 1}, {2, -1}};
    static constexpr Side kPlane[] = {{1, 1}};
    static constexpr Side kQuad[] = {{2, -1}};
    std::span<const Side> sides = kBox;
    if (primitive == Primitive::Plane) sides = kPlane;
    if (primitive == Primitive::Quad) sides = kQuad;
    const bool box = primitive == Primitive::Box;
    for (const Side& side : sides) {
        const int axis = side.axis;
        if (!(lengths[axis] > 1e-12f)) {
            unbounded = true;
            return true;
        }
        Face face;
        face.normal = axes[axis] * (side.sign / lengths[axis]);
        const Vec3 faceCentre = box ? centre + axes[axis] * (0.5f * side.sign) : centre;
        // A face whose plane has the eye behind it is culled: nothing of it is seen.
        if (dot(face.normal, eye_ - faceCentre) <= 0) continue;
        const Vec3 u = axes[(axis + 1) % 3] * 0.5f, v = axes[(axis + 2) % 3] * 0.5f;
        const float radius = u.length() + v.length();
        const float whole = largestCosine(face.normal, faceCentre, radius);
        if (unseen(faceCentre, radius) || 0.12f * power48(whole) * std::max({light_.x, light_.y, light_.z}) < 1e-9f)
            continue;
        const float sun = std::max(dot(face.normal, toLight_), 0.f) * (1.f - shadowStrength_);
        for (int c = 0; c < 3; ++c) {
            face.floor[c] = std::max(albedo[c], 0.f) * (ambientBase_[c] + ambientSlope_[c] * face.normal.y + light_[c] * sun);
            face.shown[c] = shown(face.floor[c]);
        }
        if (shows(face, whole) && visit(face, faceCentre, u, v)) return true;
    }
    return false;
}

bool HighlightBound::mayShow(Primitive primitive, const float (&model)[16], Vec3 albedo) const {
    if (!primitiveIsFaceted(primitive)) return true;
    bool unbounded = false;
    return forFaces(primitive, model, albedo, unbounded, [this](const Face& face, Vec3 centre, Vec3 u, Vec3 v) {
        return showsOnQuarters(face, centre, u, v, 0);
    });
}

void HighlightBound::extendRegion(const Face& face, Vec3 faceCentre, Vec3 u, Vec3 v, float s, float t, float h,
                                  int depth, float (&region)[4]) const {
    const Vec3 centre = faceCentre + u * s + v * t;
    const Vec3 hu = u * h, hv = v * h;
    const float radius = hu.length() + hv.length();
    if (unseen(centre, radius) || !shows(face, largestCosine(face.normal, centre, radius))) return;
    if (depth == kSplits) {
        region[0] = std::min(region[0], s - h);
        region[1] = std::min(region[1], t - h);
        region[2] = std::max(region[2], s + h);
        region[3] = std::max(region[3], t + h);
        return;
    }
    const float q = h * 0.5f;
    for (const float ss : {-q, q})
        for (const float tt : {-q, q}) extendRegion(face, faceCentre, u, v, s + ss, t + tt, q, depth + 1, region);
}

bool HighlightBound::highlightPatches(Primitive primitive, const float (&model)[16], Vec3 albedo, float depthStep,
                                      std::vector<std::array<float, 16>>& out) const {
    out.clear();
    if (primitive != Primitive::Box && primitive != Primitive::Plane) return false;
    // Four steps keep the plane in front of its face through the rounding of both.
    constexpr float kLiftSteps = 4.f;
    // Seen more obliquely than this, a lift of a few steps would have to be long.
    constexpr float kLeastCosine = 0.2f;
    float showingArea = 0, patchArea = 0;
    bool unreliable = false, unbounded = false;
    forFaces(primitive, model, albedo, unbounded, [&](const Face& face, Vec3 faceCentre, Vec3 u, Vec3 v) {
        float region[4] = {1, 1, -1, -1};
        // The whole face's quarters, as mayShow() takes them.
        for (const float s : {-0.5f, 0.5f})
            for (const float t : {-0.5f, 0.5f}) extendRegion(face, faceCentre, u, v, s, t, 0.5f, 1, region);
        if (region[0] >= region[2] || region[1] >= region[3]) return false;  // shows on none of its parts
        const float faceArea = 4.f * cross(u, v).length();
        showingArea += faceArea;
        patchArea += faceArea * 0.25f * (region[2] - region[0]) * (region[3] - region[1]);
        const Vec3 middle = faceCentre + u * (0.5f * (region[0] + region[2])) + v * (0.5f * (region[1] + region[3]));
        Vec3 across = u * (region[2] - region[0]), along = v * (region[3] - region[1]);
        float farthest = 0, leastCosine = 1;
        for (const float a : {-0.5f, 0.5f})
            for (const float b : {-0.5f, 0.5f}) {
                const Vec3 toEye = eye_ - (middle + across * a + along * b);
                const float d = toEye.length();
                farthest = std::max(farthest, d);
                leastCosine = std::min(leastCosine, d > 0 ? dot(face.normal, toEye) / d : 0.f);
            }
        if (leastCosine < kLeastCosine) {
            unreliable = true;
            return true;
        }
        const Vec3 lifted = middle + face.normal * (kLiftSteps * depthStep * farthest * farthest / leastCosine);
        // The unit plane's front faces along its third column crossed with its first (z x x = y
        // with no turn), so a mirrored pair flips one.
        if (dot(cross(along, across), face.normal) < 0) across = across * -1.f;
        std::array<float, 16> m{};
        const Vec3 columns[4] = {across, face.normal, along, lifted};
        for (int c = 0; c < 4; ++c) {
            m[c * 4] = columns[c].x;
            m[c * 4 + 1] = columns[c].y;
            m[c * 4 + 2] = columns[c].z;
        }
        m[15] = 1;
        out.push_back(m);
        return false;
    });
    if (unbounded || unreliable || out.empty() || patchArea > 0.5f * showingArea) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace sf::render
