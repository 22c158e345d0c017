/*
 * Runs a customer's walk to its slot, its wait there and its walk out as animator states, written
 * as templates over the concrete state and the kind of customer. Entering a state finds the
 * customer component and, for a walk, also copies its target and finds the agent; updates then
 * steer that agent or watch the served flag. The customer class supplies the flags, yaw and exit
 * point through static members. The bodies are visible only here, so a new state or customer kind
 * needs its own instantiation at the end to link.
 */
#include "trade/CustomerStates.h"

#include "platform/anim/Animator.h"
#include "platform/world/NavAgent.h"
#include "trade/AIBuyerGoingExitState.h"
#include "trade/AICustomerBuyerGoesLineState.h"
#include "trade/AICustomerGoesLineState.h"
#include "trade/AIGoingExitState.h"
#include "trade/CustomerBuyerOnTheLineState.h"
#include "trade/CustomerSellerOnTheLineState.h"

namespace sf::game {

namespace {
// Arrival distance: strictly closer than this counts as arrived.
constexpr float kArrived = 0.3f;

// `goal` is the target's world position, worked out once per update: it is also where the
// agent is sent, and each world position multiplies the matrices up the target's parents.
bool arrived(Vec3 goal, const NavAgent& agent) { return distance(goal, agent.object().position()) < kArrived; }
}  // namespace

template <class Self, class Customer>
Customer* CustomerState<Self, Customer>::findCustomer(Animator& animator) {
    // Self is the concrete state, so the cast reaches the link field which that class declares
    // itself; customerLink is a pointer to that member.
    Ref<Customer>& link = static_cast<Self&>(*this).*Self::customerLink;
    link = animator.object().getComponentInParent<Customer>();
    return link.get();
}

template <class Self, class Customer>
void WaitingInLineState<Self, Customer>::onStateEnter(Animator& animator) {
    this->findCustomer(animator);
}

template <class Self, class Customer>
void WaitingInLineState<Self, Customer>::onStateUpdate(Animator& animator) {
    if (Customer* c = this->customer(); c && c->*Customer::served) animator.setTrigger("productSelled");
}

template <class Self, class Customer>
void CustomerWalkState<Self, Customer>::onStateEnter(Animator& animator) {
    Customer* c = this->findCustomer(animator);
    agent = animator.object().getComponentInParent<NavAgent>();
    // Copied once: a target the queue changes during the walk takes effect when a walk state is
    // next entered.
    target = c ? c->target : Ref<SceneObject>();
}

template <class Self, class Customer>
void GoesLineState<Self, Customer>::onStateUpdate(Animator& animator) {
    SceneObject* t = this->target.get();
    NavAgent* a = this->agent.get();
    if (!t || !a) return;
    const Vec3 goal = t->position();
    if (arrived(goal, *a)) animator.setTrigger("onLine");
    a->SetDestination(goal);
}

template <class Self, class Customer>
void GoesLineState<Self, Customer>::onStateExit(Animator& animator) {
    SceneObject* t = this->target.get();
    // Judged by the target copied on entry; leaving any other slot does not touch the flag.
    if (t && t->name() == "T")
        if (Customer* c = this->customer()) c->*Customer::ready = true;
    // Turns the animator's parent, not the object the animator sits on; a seller ends at yaw 180.
    RotationHandler(animator.object().parent());
}

template <class Self, class Customer>
void GoesLineState<Self, Customer>::RotationHandler(SceneObject* player) {
    if (player) player->setEulerAngles({0, Customer::facingYaw, 0});
}

template <class Self, class Customer>
void GoingExitState<Self, Customer>::onStateUpdate(Animator&) {
    SceneObject* t = this->target.get();
    NavAgent* a = this->agent.get();
    if (!t || !a) return;
    SceneObject* exit = levelAnchor(Customer::exitPoint);
    Vec3 goal = t->position();
    // Reaching the middle point changes both the kept target and this update's goal, so the agent
    // is sent on without a wasted update. Near the exit the same switch just repeats with the same
    // object. With no exit anchor the walk stays on the middle point.
    if (exit && arrived(goal, *a)) {
        this->target = exit;
        goal = exit->position();
    }
    a->SetDestination(goal);
}

// Sellers and buyers (the walks' bases too: their entry call is defined here).
template class CustomerWalkState<AICustomerGoesLineState, CustomerSellerController>;
template class CustomerWalkState<AIGoingExitState, CustomerSellerController>;
template class CustomerWalkState<AICustomerBuyerGoesLineState, CustomerBuyerController>;
template class CustomerWalkState<AIBuyerGoingExitState, CustomerBuyerController>;
template class GoesLineState<AICustomerGoesLineState, CustomerSellerController>;
template class WaitingInLineState<CustomerSellerOnTheLineState, CustomerSellerController>;
template class GoingExitState<AIGoingExitState, CustomerSellerController>;
template class GoesLineState<AICustomerBuyerGoesLineState, CustomerBuyerController>;
template class WaitingInLineState<CustomerBuyerOnTheLineState, CustomerBuyerController>;
template class GoingExitState<AIBuyerGoingExitState, CustomerBuyerController>;

}  // namespace sf::game
