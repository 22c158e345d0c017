#pragma once
// Private: giving a broadphase proxy its bounds for the step.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace sf::physics::detail {

// What btDbvtBroadphase::setAabb does, with the case of nearly every call done here: a proxy
// of the dynamic set whose tree leaf already holds the new bounds. Then Bullet's own call
// changes no tree and finds no pairs; it counts the call, stores the bounds and moves the
// proxy to the head of the current stage's list (which keeps it out of the set of resting
// proxies), and so does this, without the virtual call and the velocity it works out for
// nothing. Any other case (a proxy at rest, bounds that leave the leaf, NaN) goes to Bullet.
void setProxyBounds(btDbvtBroadphase& broadphase, btBroadphaseProxy* proxy, const btVector3& aabbMin,
                    const btVector3& aabbMax, btDispatcher* dispatcher);

}  // namespace sf::physics::detail
