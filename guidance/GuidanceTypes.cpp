#include "guidance/GuidanceTypes.h"

#include "guidance/TutorialController.h"
#include "guidance/TutorialManager.h"

namespace sf::game {

void registerGuidanceTypes() {
    typeOf<TutorialManager>();
    typeOf<TutorialController>();
}

}  // namespace sf::game
