#include "platform/physics/ConvexOverlap.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

namespace sf::physics::detail {

bool convexOverlap(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb) {
    btVector3 guess = tb.getOrigin() - ta.getOrigin();
    if (guess.fuzzyZero()) guess.setValue(1, 0, 0);
    btGjkEpaSolver2::sResults result;
    if (btGjkEpaSolver2::Distance(a, ta, b, tb, guess, result))
        return result.distance <= a->getMarginNonVirtual() + b->getMarginNonVirtual();
    // Cores intersect (Penetrating), or GJK gave up, which only happens when the cores touch.
    return true;
}

}  // namespace sf::physics::detail
