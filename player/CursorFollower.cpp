/*
 * Remembers the last pointer position, so the element keeps its place on the canvas in frames
 * without pointer events. Before the first event it is not moved at all.
 */
#include "player/CursorFollower.h"

#include "platform/scene/Runtime.h"

namespace sf::game {

void CursorFollower::onFrame() {
    const auto& events = runtime().input().pointerEvents;
    if (!events.empty()) {
        pointer_ = events.back().position;
        seen_ = true;
    }
    Canvas* canvas = parentCanvas.get();
    if (!canvas || !seen_) return;
    const Vec2 p = canvas->screenToCanvas(pointer_);
    object().setPosition(canvas->object().transformPoint({p.x + 60, p.y - 80, 0}));
}

}  // namespace sf::game
