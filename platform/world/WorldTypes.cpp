/*
 * Asks for the type of each concrete world component, which registers it; NavShape, being
 * abstract, is named as the base of its two shapes.
 */
#include "platform/world/WorldTypes.h"

#include "platform/world/CharacterController.h"
#include "platform/world/Collider.h"
#include "platform/world/NavAgent.h"
#include "platform/world/NavShape.h"

namespace sf {

void registerWorldTypes() {
    typeOf<NavSurface>();
    typeOf<NavObstacle>();
    typeOf<NavAgent>();
    typeOf<BoxCollider>();
    typeOf<SphereCollider>();
    typeOf<CapsuleCollider>();
    typeOf<CharacterController>();
}

}  // namespace sf
