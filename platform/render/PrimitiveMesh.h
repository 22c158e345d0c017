#pragma once
// CPU-side geometry of the built-in primitives (sizes in RenderTypes.h). Built once by the
// renderer at start-up; kept free of GL so it can be checked without a display.
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/RenderTypes.h"

namespace sf::render {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;  // unit length, pointing out of the surface
    Vec2 uv;      // v = 0 at the top of an image
};

// Triangles are wound counter-clockwise as seen on screen from outside the surface, which
// in this left-handed world means cross(b - a, c - a) points into the surface.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;  // three per triangle
};

// Round primitives (sphere, cylinder, capsule) come in kRoundDetailLevels levels of detail
// with 32, 24, 16 and 8 segments around (roundSegments) and half as many rings from pole to
// pole. Flat primitives have one level.
inline constexpr int kRoundDetailLevels = 4;
int primitiveDetailLevels(Primitive primitive);
int roundSegments(int detail);
// The coarsest level whose outline stays within about a third of a pixel of the true circle,
// for a round primitive whose radius covers `radiusPixels` on screen.
int roundDetailFor(float radiusPixels);
// The level a round primitive drawn at `detail` takes in the shadow map: half its segments,
// or the nearest level above that, since a shadow texel spans about two of the view's pixels.
int shadowDetailFor(int detail);
// Flat-faced primitives (box, plane, quad): the three vertices of every triangle share one
// normal, so the renderer lights a face once per vertex rather than once per pixel.
bool primitiveIsFaceted(Primitive primitive);
// `detail` is clamped to the primitive's levels.
MeshData buildPrimitiveMesh(Primitive primitive, int detail = 0);

}  // namespace sf::render
