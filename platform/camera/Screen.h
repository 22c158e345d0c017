#pragma once
// The size of the view the cameras draw into, in pixels, one per runtime. Headless runs use
// a portrait phone screen; the window sets its drawable size here whenever it changes.
#include <memory>

#include "platform/math/Math.h"
#include "platform/scene/Runtime.h"

namespace sf {

class Screen final : public RuntimeSystem {
public:
    static constexpr Vec2 kDefaultSize{1080, 1920};

    explicit Screen(Runtime&) {}
    // The runtime's screen: the session's, or one made on first use.
    static Screen& of(Runtime& rt);

    Vec2 size() const { return size_; }
    // Sizes below one pixel are raised to one.
    void setSize(Vec2 pixels);
    // Width / height.
    float aspect() const { return size_.x / size_.y; }

private:
    Vec2 size_ = kDefaultSize;
};

std::unique_ptr<RuntimeSystem> makeScreen(Runtime& rt);

}  // namespace sf
