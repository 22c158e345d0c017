#pragma once
// What the boot's UIManager needs of the debug level menu: a way to close it. The menu itself
// lives in debug/ (DebugController derives from this), so a build without that folder still
// boots; the link is simply left empty and both calls are skipped.
#include "platform/scene/Component.h"

namespace sf::game {

class DebugControllerBase : public Component {
public:
    // Shows the opener, hides the menu panel and drops its level buttons.
    virtual void CloseDebug() {}
};

}  // namespace sf::game
