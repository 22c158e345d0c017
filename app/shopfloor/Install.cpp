#include "app/shopfloor/Commands.h"

namespace sf::app {

void installGame() {
    static bool done = false;
    if (done) return;
    done = true;
    // Facilities and game subsystems register here as they are built.
}

}  // namespace sf::app
