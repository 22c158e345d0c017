#include "trade/AICustomerGoesLineState.h"

#include "platform/anim/Animator.h"
#include "platform/world/NavAgent.h"

namespace sf::game {

namespace {
// Arrival distance: strictly closer than this counts as arrived.
constexpr float kArrived = 0.3f;
}

void AICustomerGoesLineState::onStateEnter(Animator& animator) {
    customerSellerController = animator.object().getComponentInParent<CustomerSellerController>();
    agent = animator.object().getComponentInParent<NavAgent>();
    target = customerSellerController ? customerSellerController->target : Ref<SceneObject>();
}

void AICustomerGoesLineState::onStateUpdate(Animator& animator) {
    SceneObject* t = target.get();
    NavAgent* a = agent.get();
    if (!t || !a) return;
    if (distance(t->position(), a->object().position()) < kArrived) animator.setTrigger("onLine");
    a->SetDestination(t->position());
}

void AICustomerGoesLineState::onStateExit(Animator& animator) {
    if (SceneObject* t = target.get(); t && t->name() == "T")
        if (CustomerSellerController* c = customerSellerController.get()) c->isCustomerReady = true;
    RotationHandler(animator.object().parent());
}

void AICustomerGoesLineState::RotationHandler(SceneObject* player) {
    if (player) player->setEulerAngles({0, 180, 0});
}

}  // namespace sf::game
