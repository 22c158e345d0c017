#pragma once
// The level's tutorial arrows, switched by game code at fixed first-time moments. The first
// manager created is the one registered; a later one stays unregistered while it lives.
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace sf::game {

class TutorialManager : public Component {
public:
    // One per process: the game has one of each (see the README's list of what sessions share).
    static inline Ref<TutorialManager> instance;

    Ref<SceneObject> arrowFirstPlaceBuyItem;  // points to the first purchase from a seller
    Ref<SceneObject> toplaAlan;               // shown once the first item lies on its pile
    Ref<SceneObject> moneyArrow;              // shown after the first payout

    void onCreated() {
        if (!instance) instance = this;
    }

    static void describe(TypeBuilder<TutorialManager>& t) {
        t.field<&TutorialManager::arrowFirstPlaceBuyItem>("arrowFirstPlaceBuyItem");
        t.field<&TutorialManager::toplaAlan>("toplaAlan");
        t.field<&TutorialManager::moneyArrow>("moneyArrow");
    }
};

}  // namespace sf::game
