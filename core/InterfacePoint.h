#pragma once
// Where something is seen on the boot interface, as the world position an element of that
// interface would have there: the position Events::SpawnVFXForUIEvent carries. The boot
// interface is the canvas of the money label; without it (a level opened on its own) the
// points below are the positions given.
#include <string>

#include "platform/math/Math.h"

namespace sf {
class Runtime;
class SceneObject;
}  // namespace sf

namespace sf::game {

// A point of the shop, through the main camera.
Vec3 InterfacePointOfWorld(Runtime& rt, Vec3 world);
// An element of any screen canvas (its rect's centre), or an object of the shop or of a
// world-space canvas (its position, through the camera).
Vec3 InterfacePointOf(const SceneObject& obj);
// A point of the shop where obj is seen: for an element of a screen canvas, the point in front
// of the main camera at `depth` world units that shows at the element's centre; otherwise
// obj's position. Money flights (Events::SpawnMoneyEvent) start from points of the shop.
Vec3 WorldPointSeenAt(const SceneObject& obj, float depth = 10);
// Raises Events::SpawnVFXForUIEvent for the pooled effect `tag` where obj is seen; nothing
// for an empty tag.
void PlayInterfaceEffect(const std::string& tag, const SceneObject& at, float scale = 1);

}  // namespace sf::game
