#pragma once
// The way past customers who stand in the player's way (a line at a desk, which the mesh does
// not know): a point to walk to first, from which the target can be reached.
//
// The points looked at lie on rings of 1 to 8 units around the player, 16 to a ring. A point
// counts when it lies on the mesh (within 5 cm) and the path to it passes no customer; its cost
// is the walk to it and on to the target, plus 6 units for each customer the second part
// passes. The cheapest wins, and of equally cheap ones the first in ring order (inner rings
// first, then by angle from +x towards +z).
//
// Each path costs about as much as the rest of a frame, so the search does not plan both legs
// of every point: the walk through a point is at least the straight line from the player to
// where the second leg starts and on to the target, and that start lies within a point's
// distance from the mesh of the point itself. The points are planned in the order of that
// bound, and the search ends once the bound cannot beat the cheapest walk found; ring order
// still decides between equal costs. The answer is the one planning every point gives.
#include <optional>
#include <vector>

#include "platform/math/Math.h"

namespace sf::nav {
class NavMesh;
}

namespace sf::autoplay {

// A customer closer to the walk than this is in the way.
inline constexpr float kCustomerClearance = 0.8f;

// Customers that a walk from `from` along the corners comes within the clearance of (or, for
// one already that close, closer to than at the start).
int customersInTheWay(const std::vector<Vec3>& corners, Vec3 from, const std::vector<Vec3>& customers);

// The point to walk to first, or nothing when no point on the rings leads past the customers.
// `customers` in any order.
std::optional<Vec3> wayAround(const nav::NavMesh& mesh, Vec3 from, Vec3 to, const std::vector<Vec3>& customers);

}  // namespace sf::autoplay
