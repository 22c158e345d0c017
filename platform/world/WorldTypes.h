#pragma once
// Registers the world components with the reflection registry (call before content names
// them): NavSurface, NavObstacle, NavAgent, BoxCollider, SphereCollider, CapsuleCollider,
// CharacterController.
namespace sf {
void registerWorldTypes();
}  // namespace sf
