#pragma once
// Private: turns the shop floor boxes into a Detour navigation mesh with Recast.
#include <memory>
#include <vector>

#include "platform/nav/DetourNavData.h"
#include "platform/nav/NavMesh.h"

namespace sf::nav {

// A box without volume rasterises nothing; the builder skips it.
inline bool isEmptyBox(const NavBox& b) { return b.size.x == 0 || b.size.y == 0 || b.size.z == 0; }

// nullptr when Recast fails or the floor is too large; a mesh without polygons when nothing
// is walkable. Fills stats except milliseconds.
std::shared_ptr<const DetourNavData> buildDetourNavData(const NavMeshSettings& settings,
                                                        const std::vector<NavBox>& walkables,
                                                        const std::vector<NavBox>& obstacles, NavBuildStats& stats);

// A Detour mesh without polygons: every query on it fails cleanly.
std::shared_ptr<const DetourNavData> emptyDetourNavData();

}  // namespace sf::nav
