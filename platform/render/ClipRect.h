#pragma once
// The scissor box of a clipped 2D item. GL-free, so tests check the arithmetic without a
// window.
#include "platform/render/RenderTypes.h"
#include "platform/render/Window.h"

namespace sf::render {

// A box in framebuffer pixels with GL's origin (bottom-left).
struct ScissorBox {
    int x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const ScissorBox&) const = default;
    constexpr bool empty() const { return width <= 0 || height <= 0; }
};

// `clip` in view pixels (origin top-left of the view, y down) -> the scissor box in the
// framebuffer the view is drawn into: the window, where the view sits at (view.x, view.y)
// of a drawable `drawableHeight` pixels tall, or (offscreen) the view's own target, whose
// origin is the view's corner. A pixel is inside when its centre is, the rule triangles are
// rasterised by, so a scissored rounded panel and a quad the toolkit cut itself end on the
// same pixel. Cut to the view; width or height 0 when the clip misses it.
ScissorBox scissorBox(const Rect& clip, const Viewport& view, int drawableHeight, bool offscreen);

}  // namespace sf::render
