#pragma once
// Rectangles of the interface in canvas units: x right, y up, origin at the canvas centre.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "platform/math/Math.h"

namespace sf {

struct CanvasRect {
    Vec2 min;
    Vec2 max;

    constexpr float width() const { return max.x - min.x; }
    constexpr float height() const { return max.y - min.y; }
    constexpr Vec2 size() const { return {width(), height()}; }
    constexpr Vec2 center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
    constexpr bool empty() const { return !(max.x > min.x && max.y > min.y); }
    // Edges count as inside, so a point on a shared edge hits the element drawn on top.
    constexpr bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    CanvasRect intersect(const CanvasRect& o) const {
        return {{std::max(min.x, o.min.x), std::max(min.y, o.min.y)}, {std::min(max.x, o.max.x), std::min(max.y, o.max.y)}};
    }
    static constexpr CanvasRect fromCenter(Vec2 c, Vec2 size) {
        return {{c.x - size.x * 0.5f, c.y - size.y * 0.5f}, {c.x + size.x * 0.5f, c.y + size.y * 0.5f}};
    }
    constexpr bool operator==(const CanvasRect&) const = default;
};

// Whether writing `to` over `held` would leave it as it is, bit for bit (so -0 and 0 differ,
// and a NaN matches the same NaN): the headless refresh skips an element whose every write
// would change nothing, which leaves exactly the state the write would have left.
inline bool sameBits(float held, float to) { return std::bit_cast<uint32_t>(held) == std::bit_cast<uint32_t>(to); }
inline bool sameBits(Vec2 held, Vec2 to) { return sameBits(held.x, to.x) && sameBits(held.y, to.y); }
inline bool sameBits(Color held, Color to) {
    return sameBits(held.r, to.r) && sameBits(held.g, to.g) && sameBits(held.b, to.b) && sameBits(held.a, to.a);
}

}  // namespace sf
