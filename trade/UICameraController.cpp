/*
 * Switches one confetti object on and off in answer to two events, subscribing on activation and
 * unsubscribing on deactivation. The same two methods are exposed as operations, so they can also
 * be called by name.
 */
#include "trade/UICameraController.h"

#include "core/Events.h"

namespace sf::game {

void UICameraController::describe(TypeBuilder<UICameraController>& t) {
    t.field<&UICameraController::_particleConfetiEffect>("_particleConfetiEffect");
    t.operation<&UICameraController::EnableConfetties>("EnableConfetties");
    t.operation<&UICameraController::DisableConfetties>("DisableConfetties");
}

void UICameraController::onActivated() {
    Ref<UICameraController> self = this;
    // The handlers hold a Ref instead of a bare pointer, so an event raised after the component is
    // gone does nothing.
    onCompleted_ = Events::LevelCompletedEvent.subscribe([self] {
        if (UICameraController* c = self.get()) c->EnableConfetties();
    });
    onStop_ = Events::StopConfettiesEvent.subscribe([self] {
        if (UICameraController* c = self.get()) c->DisableConfetties();
    });
}

void UICameraController::onDeactivated() {
    Events::LevelCompletedEvent.unsubscribe(onCompleted_);
    Events::StopConfettiesEvent.unsubscribe(onStop_);
    // Cleared so that no stale id remains once both subscriptions are dropped.
    onCompleted_ = onStop_ = 0;
}

void UICameraController::EnableConfetties() {
    if (SceneObject* o = _particleConfetiEffect.get()) o->setActive(true);
}

void UICameraController::DisableConfetties() {
    if (SceneObject* o = _particleConfetiEffect.get()) o->setActive(false);
}

}  // namespace sf::game
