#pragma once
// Makes an interface element trail the pointer: 60 canvas units to its right and 80 below,
// in the space of `parentCanvas`.
#include "platform/scene/Component.h"
#include "platform/ui/Canvas.h"

namespace sf::game {

class CursorFollower : public Component {
public:
    Ref<Canvas> parentCanvas;  // designer-set

    void onFrame();
    static void describe(TypeBuilder<CursorFollower>& t) { t.field<&CursorFollower::parentCanvas>("parentCanvas"); }

private:
    Vec2 pointer_;          // last pointer position seen, screen pixels
    bool seen_ = false;
};

}  // namespace sf::game
