#pragma once
// What sellers and buyers share as customers in a desk's queue: the place they walk to and the
// desk's move-up notice. Each kind is a thin class over this one (CustomerSellerController,
// CustomerBuyerController) that declares its own fields by the names content and the game use
// and names, as data, what sets it apart:
//   desk, ready, served      its desk link, readiness flag and served flag (member pointers)
//   facingYaw                the Euler y it waits at its slot with, turned to its desk
//   spawnPoint, exitMiddle,  the level anchors (UISecondManager) where it appears, where it
//   exitPoint                walks first once served, and where it leaves the shop
//   notice()                 the event its desk raises once its front customer is served
// The queue's desk, the serving code and the walking states (trade/CustomerStates.h) read
// these, so a rule of the queue is written once for both kinds.
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace sf::game {

class UISecondManager;
template <class... Args> class GameEvent;

// A level anchor: one of the points on the open level's UISecondManager.
using LevelAnchor = Ref<SceneObject> UISecondManager::*;
// The anchor's object in the open level, or null when no level manager runs.
SceneObject* levelAnchor(LevelAnchor anchor);

template <class Self, class Desk>
class QueuedCustomer : public Component {
public:
    Ref<SceneObject> target;  // wait slot while queued; the exit middle point once served

    // The runtime's teardown runs no hooks: the destructor drops a subscription still held.
    ~QueuedCustomer() override;

    void onActivated();
    void onDeactivated();
    // Move-up notice: takes the slot matching the customer's new place in its own desk's queue.
    void UpdateLine(Desk* desk);
    // Served at the front of `desk`: sets the served flag, sends the customer on to its exit
    // middle point and takes it out of the desk's queue. The serving code then raises the
    // desk's notice, so the customers behind move up.
    void leaveQueue(Desk* desk);

private:
    int subscription_ = 0;
};

}  // namespace sf::game
