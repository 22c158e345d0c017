#include "platform/render/ClipRect.h"

#include <algorithm>
#include <cmath>

namespace sf::render {

ScissorBox scissorBox(const Rect& clip, const Viewport& view, int drawableHeight, bool offscreen) {
    // First pixel whose centre is at or after the edge, and one past the last inside.
    auto first = [](float edge) { return static_cast<int>(std::ceil(edge - 0.5f)); };
    const int x0 = std::clamp(first(clip.x), 0, view.width);
    const int x1 = std::clamp(first(clip.x + clip.w), 0, view.width);
    const int y0 = std::clamp(first(clip.y), 0, view.height);  // top, view rows run down
    const int y1 = std::clamp(first(clip.y + clip.h), 0, view.height);
    ScissorBox b;
    b.width = std::max(0, x1 - x0);
    b.height = std::max(0, y1 - y0);
    const int baseX = offscreen ? 0 : view.x;
    const int baseY = offscreen ? 0 : drawableHeight - (view.y + view.height);  // the view's bottom row
    b.x = baseX + x0;
    b.y = baseY + (view.height - y1);
    return b;
}

}  // namespace sf::render
