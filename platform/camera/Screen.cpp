/*
 * Provides the runtime's screen service and keeps both sides at one pixel or more, so aspect()
 * cannot divide by zero.
 */
#include "platform/camera/Screen.h"

#include "platform/scene/RuntimeService.h"

namespace sf {

Screen& Screen::of(Runtime& rt) { return serviceOf<Screen>(rt); }

void Screen::setSize(Vec2 pixels) { size_ = {std::max(1.f, pixels.x), std::max(1.f, pixels.y)}; }

std::unique_ptr<RuntimeSystem> makeScreen(Runtime& rt) { return std::make_unique<Screen>(rt); }

}  // namespace sf
