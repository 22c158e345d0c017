#pragma once
// The walk to a desk's queue place that sellers and buyers share.
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace sf {
class Animator;
class NavAgent;
}  // namespace sf

namespace sf::game {

// One step of the walk to `target`; raises "onLine" on the animator once the customer is
// there (strictly closer than 0.3).
void stepTowardsLine(Animator& animator, const Ref<SceneObject>& target, const Ref<NavAgent>& agent);
// True when the place walked to is the front of the queue (the object named "T"), where the
// customer becomes ready to trade.
bool reachedFrontPlace(const Ref<SceneObject>& target);

}  // namespace sf::game
