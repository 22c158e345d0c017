#pragma once
// Rectangles of the interface in canvas units: x right, y up, origin at the canvas centre.
#include <algorithm>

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

}  // namespace sf
