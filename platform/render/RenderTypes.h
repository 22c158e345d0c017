#pragma once
// Plain value types shared by the window, the renderer and the text code.
#include <cstdint>

#include "platform/math/Math.h"

namespace sf::render {

// Opaque texture handle. 0 means "no texture": meshes and quads then use plain white.
using TextureId = std::uint32_t;

// Unit-sized meshes generated in code, all centred on the origin:
//  Box      1 x 1 x 1.
//  Sphere   diameter 1.
//  Cylinder height 2 (y -1..1), radius 0.5, flat caps.
//  Capsule  height 2 overall (y -1..1), radius 0.5: hemispheres centred at y = +-0.5.
//  Plane    1 x 1 in the xz plane, facing +y (a floor tile; scale it up).
//  Quad     1 x 1 in the xy plane, facing -z (towards a camera looking along +z).
// Plane and Quad are single-sided; back faces are culled, so a negative scale turns a
// mesh inside out.
enum class Primitive : std::uint8_t { Box, Sphere, Cylinder, Capsule, Plane, Quad };
inline constexpr int kPrimitiveCount = 6;

// Screen-space rectangle in view pixels: origin at the top-left corner of the view, y down.
// Also used for uv rectangles (0..1).
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const Rect&) const = default;
};

enum class HAlign : std::uint8_t { Left, Center, Right };
// Where the given y sits on the text block: its top, its middle, the first line's
// baseline, or its bottom.
enum class VAlign : std::uint8_t { Top, Middle, Baseline, Bottom };
struct TextAlign {
    HAlign h = HAlign::Left;
    VAlign v = VAlign::Top;
};

enum class FontStyle : std::uint8_t { Regular, Bold };

// World-space particle drawn as a camera-facing square of `size` world units.
struct Particle {
    Vec3 position;
    float size = 0.1f;
    Color color;
};

// Screen-space particle: a square of `size` view pixels centred on `position`.
struct Particle2D {
    Vec2 position;
    float size = 8.f;
    Color color;
};

}  // namespace sf::render
