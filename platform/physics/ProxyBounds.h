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
//
// Returns whether it was that case. `held`: the last call for this proxy gave these same
// bounds and returned true. A leaf of the dynamic set changes only through setAabb of its own
// proxy (the tree's own rebalancing moves leaves whole), so while the proxy is still in that
// set its leaf still holds them, and the tests are not made again.
bool setProxyBounds(btDbvtBroadphase& broadphase, btBroadphaseProxy* proxy, const btVector3& aabbMin,
                    const btVector3& aabbMax, btDispatcher* dispatcher, bool held = false);

}  // namespace sf::physics::detail
