#include "guidance/TutorialController.h"

#include "core/TagManager.h"
#include "platform/scene/Runtime.h"
#include "platform/store/PreferenceStore.h"
#include "platform/world/Collider.h"

namespace sf::game {

void TutorialController::onFirstFrame() {
    PreferenceStore* p = runtime().prefs();
    if (p && p->hasKey(object().name())) b.invoke();
}

void TutorialController::onBodyEntered(Collider& other) {
    PreferenceStore* p = runtime().prefs();
    if (!p) return;
    if (isBionceki && !p->hasKey(biOnceki)) return;
    if (p->hasKey(object().name())) return;
    // Only the player completes a step: a customer or worker walking through leaves it pending.
    if (other.object().tag() != TagManager::PLAYER_TAG) return;
    a.invoke();
    p->setInt(object().name(), 0);
}

}  // namespace sf::game
