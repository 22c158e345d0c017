#include "platform/render/ViewCover.h"

#include <algorithm>
#include <cmath>

#include "platform/render/MeshBatcher.h"

namespace sf::render {

namespace {

// Points closer to the eye plane than this (clip w) are cut off: the part of a box in front
// of it projects to a convex region whose corners are the box's corners in front and the
// crossings of its edges with this plane.
constexpr float kNearW = 1e-4f;

constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                               {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

}  // namespace

void ViewCover::take(float x, float y) {
    lo_[0] = std::min(lo_[0], x);
    hi_[0] = std::max(hi_[0], x);
    lo_[1] = std::min(lo_[1], y);
    hi_[1] = std::max(hi_[1], y);
}

void ViewCover::addClipBox(const float (&c)[8][4]) {
    bool allInFront = true, allBehind = true;
    for (const auto& p : c) {
        allInFront = allInFront && p[3] >= kNearW;
        allBehind = allBehind && p[3] < kNearW;
    }
    if (allBehind) return;
    // Wholly outside one side of the view: nothing of it shows.
    for (int axis = 0; axis < 3; axis += 1)
        for (float sign : {-1.f, 1.f}) {
            bool out = true;
            for (const auto& p : c) out = out && sign * p[axis] > p[3];
            if (out) return;
        }
    auto project = [this](const float* p) { take(p[0] / p[3], p[1] / p[3]); };
    for (const auto& p : c)
        if (p[3] >= kNearW) project(p);
    if (allInFront) return;
    for (const auto& e : kEdges) {
        const float* a = c[e[0]];
        const float* b = c[e[1]];
        if ((a[3] >= kNearW) == (b[3] >= kNearW)) continue;
        const float t = (kNearW - a[3]) / (b[3] - a[3]);
        const float q[4] = {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, 0, kNearW};
        project(q);
    }
}

void ViewCover::addInstances(std::span<const MeshInstance> instances) {
    const float* v = viewProj_.m;
    for (const MeshInstance& in : instances) {
        const float* m = in.model;
        // The model's axes and centre in clip space, then the corners from them.
        float axis[4][4];
        for (int a = 0; a < 4; ++a)
            for (int r = 0; r < 4; ++r)
                axis[a][r] = v[r] * m[a * 4] + v[4 + r] * m[a * 4 + 1] + v[8 + r] * m[a * 4 + 2] +
                             v[12 + r] * m[a * 4 + 3];
        float corners[8][4];
        for (int i = 0; i < 8; ++i) {
            const float x = i & 1 ? 0.5f : -0.5f, y = i & 2 ? 1.f : -1.f, z = i & 4 ? 0.5f : -0.5f;
            for (int r = 0; r < 4; ++r) corners[i][r] = axis[3][r] + axis[0][r] * x + axis[1][r] * y + axis[2][r] * z;
        }
        addClipBox(corners);
    }
}

void ViewCover::addBox(Vec3 centre, Vec3 e) {
    float corners[8][4];
    for (int i = 0; i < 8; ++i) {
        const Vec3 p{centre.x + (i & 1 ? e.x : -e.x), centre.y + (i & 2 ? e.y : -e.y), centre.z + (i & 4 ? e.z : -e.z)};
        for (int r = 0; r < 4; ++r) corners[i][r] = viewProj_.at(r, 0) * p.x + viewProj_.at(r, 1) * p.y + viewProj_.at(r, 2) * p.z + viewProj_.at(r, 3);
    }
    addClipBox(corners);
}

void ViewCover::addPoint(Vec3 p) { addBox(p, {0, 0, 0}); }

TexelRect ViewCover::pixels(int width, int height, int margin) const {
    if (lo_[0] > hi_[0] || width <= 0 || height <= 0) return {};
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    // Clip x, y of -1..1 span the view; clamped first so far-off points stay finite.
    auto edge = [](float ndc, float size, float grow) {
        return std::floor((std::clamp(ndc, -2.f, 2.f) * 0.5f + 0.5f) * size + grow);
    };
    TexelRect r{static_cast<int>(edge(lo_[0], w, -static_cast<float>(margin))),
                static_cast<int>(edge(lo_[1], h, -static_cast<float>(margin))),
                static_cast<int>(edge(hi_[0], w, static_cast<float>(margin))) + 1,
                static_cast<int>(edge(hi_[1], h, static_cast<float>(margin))) + 1};
    r.x0 = std::max(r.x0, 0);
    r.y0 = std::max(r.y0, 0);
    r.x1 = std::min(r.x1, width);
    r.y1 = std::min(r.y1, height);
    if (r.empty()) return {};
    return r;
}

}  // namespace sf::render
