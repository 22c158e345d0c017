#pragma once
// The part of the view a frame's 3D content can reach. Where nothing is drawn the view holds
// its clear colour, which the edge filter would only copy, so the filter is run on this
// rectangle alone and the rest of the view is cleared. GL-free, so it is checked without a
// display.
#include <span>

#include "platform/math/Math.h"
#include "platform/render/ShadowRegion.h"

namespace sf::render {

struct MeshInstance;

class ViewCover {
public:
    // viewProj maps world to GL clip space.
    explicit ViewCover(const Mat4& viewProj) : viewProj_(viewProj) {}

    // Unit primitives fit in [-0.5, 0.5] x [-1, 1] x [-0.5, 0.5] before their model matrix.
    void addInstances(std::span<const MeshInstance> instances);
    // An axis-aligned box in world units around `centre`.
    void addBox(Vec3 centre, Vec3 halfExtent);
    // A point in world units.
    void addPoint(Vec3 p);

    // Pixels of a width x height view (half-open, y up as GL counts rows, like glScissor)
    // that can show any of what was added, grown by `margin` pixels on every side and
    // clamped to the view. Empty when nothing added reaches the view.
    TexelRect pixels(int width, int height, int margin) const;

private:
    // Adds the projection of a box given by its eight corners in clip space (corner i has
    // x from bit 0, y from bit 1, z from bit 2).
    void addClipBox(const float (&corners)[8][4]);
    void take(float x, float y);

    Mat4 viewProj_;
    float lo_[2] = {1e30f, 1e30f}, hi_[2] = {-1e30f, -1e30f};
};

}  // namespace sf::render
