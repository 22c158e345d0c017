#include "trade/AICustomerBuyerGoesLineState.h"

#include "platform/anim/Animator.h"
#include "platform/world/NavAgent.h"

namespace sf::game {

namespace {
// Arrival distance: strictly closer than this counts as arrived.
constexpr float kArrived = 0.3f;
}

void AICustomerBuyerGoesLineState::onStateEnter(Animator& animator) {
    customerBuyerController = animator.object().getComponentInParent<CustomerBuyerController>();
    agent = animator.object().getComponentInParent<NavAgent>();
    target = customerBuyerController ? customerBuyerController->target : Ref<SceneObject>();
}

void AICustomerBuyerGoesLineState::onStateUpdate(Animator& animator) {
    SceneObject* t = target.get();
    NavAgent* a = agent.get();
    if (!t || !a) return;
    if (distance(t->position(), a->object().position()) < kArrived) animator.setTrigger("onLine");
    a->SetDestination(t->position());
}

void AICustomerBuyerGoesLineState::onStateExit(Animator& animator) {
    if (SceneObject* t = target.get(); t && t->name() == "T")
        if (CustomerBuyerController* c = customerBuyerController.get()) c->isCustomerReadyToBuy = true;
    RotationHandler(animator.object().parent());
}

void AICustomerBuyerGoesLineState::RotationHandler(SceneObject* player) {
    if (player) player->setEulerAngles({0, 0, 0});
}

}  // namespace sf::game
