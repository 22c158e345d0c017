#pragma once
// Which part of the shadow map a frame reads. The map covers the whole shop at a fixed texel
// size, but the camera sees only a slice of it: rendering (and clearing) just the texels the
// visible surfaces look up keeps the shadow pass proportional to the view, not to the map.
// GL-free, so it is checked without a display.
#include <span>

#include "platform/math/Math.h"

namespace sf::render {

struct MeshInstance;

// An axis-aligned box in world units; empty until a point or box is added.
struct WorldBounds {
    Vec3 min{1e30f, 1e30f, 1e30f};
    Vec3 max{-1e30f, -1e30f, -1e30f};
    bool empty() const { return min.x > max.x; }
    void add(Vec3 p);
    // The box around every instance of a frame: each unit primitive fits in
    // [-0.5, 0.5] x [-1, 1] x [-0.5, 0.5] before its model matrix.
    static WorldBounds of(std::span<const MeshInstance> instances);
};

// Half-open texel rectangle [x0, x1) x [y0, y1), y up as GL counts texture rows.
struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    constexpr bool operator==(const TexelRect&) const = default;
};

// The texels of a mapSize x mapSize shadow map (made with lightViewProj, an orthographic
// light) that surfaces inside both the camera's frustum (viewProj, GL clip space) and
// `scene` can read, grown by `marginTexels` on every side for the filter's footprint and the
// lookups' offset along the normal; clamped to the map. Empty when no part of the scene is in
// view. Every caster that shades a visible surface lands inside it, since an orthographic
// light draws a caster on the same texels as the surfaces it darkens.
TexelRect shadowReadRegion(const Mat4& viewProj, const WorldBounds& scene, const Mat4& lightViewProj, int mapSize,
                           float marginTexels);

}  // namespace sf::render
