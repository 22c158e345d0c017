#pragma once
// Private: the next corners of an agent's corridor, for the crowd's steering.
//
// cornersAlong gives what Detour's dtPathCorridor::findCorners gives for the same position,
// target and path (its string-pulling dtNavMeshQuery::findStraightPath, then the first corner
// dropped while within a centimetre of the position), bit for bit: the same operations in the
// same order, with the portals and the nearest boundary points read from the crowd's map of
// the mesh (CrowdWalls.h) instead of asked of the mesh, and the end's nearest point kept while
// the path's last polygon and the target stay. Game thread only; no allocation.
#include <DetourNavMesh.h>

#include "platform/nav/CrowdWalls.h"

namespace sf::nav {

// The path's end as last found on its polygon.
struct CornerEnd {
    dtPolyRef ref = 0;
    float target[3] = {};
    float closest[3] = {};
};

// Fills up to maxCorners corners (points, flags, polygons) and sets count; false (nothing
// decided) where the map cannot tell, e.g. a path through polygons that are not linked.
bool cornersAlong(const WallMap& map, const float* pos, const float* target, const dtPolyRef* path, int npath,
                  float* verts, unsigned char* flags, dtPolyRef* refs, int maxCorners, int& count, CornerEnd& end);

}  // namespace sf::nav
