#pragma once
// The states of a customer's animator graph after its creation, written once for both kinds
// (trade/QueuedCustomer.h): the walk to its wait slot, the wait there and the walk out once
// served. Each state behaviour that content names is a thin class over one of these, with its
// link to the customer component under the state's own field name (`customerLink` names it).
// Arrival is a straight-line distance strictly below 0.3.
#include "platform/anim/StateBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace sf { class NavAgent; }

namespace sf::game {

template <class Self, class Customer>
class CustomerState : public StateBehaviour {
protected:
    // Finds the customer component on the animator's object or its nearest ancestor and keeps
    // it in the state's link.
    Customer* findCustomer(Animator& animator);
    Customer* customer() const { return (static_cast<const Self&>(*this).*Self::customerLink).get(); }
};

// Waiting in the slot: leaves (trigger "productSelled") once the customer has been served.
template <class Self, class Customer>
class WaitingInLineState : public CustomerState<Self, Customer> {
public:
    void onStateEnter(Animator& animator) override;
    void onStateUpdate(Animator& animator) override;
};

// A walk to the customer's target as it stood on entering the state.
template <class Self, class Customer>
class CustomerWalkState : public CustomerState<Self, Customer> {
public:
    Ref<SceneObject> target;
    Ref<NavAgent> agent;

    void onStateEnter(Animator& animator) override;
};

// The walk to the wait slot: "onLine" once there; on leaving the state a customer at the front
// slot (named "T") is ready, and every customer turns to its desk (Euler 0, facingYaw, 0).
template <class Self, class Customer>
class GoesLineState : public CustomerWalkState<Self, Customer> {
public:
    void onStateUpdate(Animator& animator) override;
    void onStateExit(Animator& animator) override;
    // Turns `player` (the customer's object, despite the name) to face the desk.
    void RotationHandler(SceneObject* player);
};

// Served and leaving: walks to its target (the exit middle point), then to its kind's exit
// point, until it is destroyed. The customer's own target stays as it is.
template <class Self, class Customer>
class GoingExitState : public CustomerWalkState<Self, Customer> {
public:
    void onStateUpdate(Animator& animator) override;
};

}  // namespace sf::game
