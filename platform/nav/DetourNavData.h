#pragma once
// Private: one immutable Detour build of the floor, shared between the NavMesh (queries) and
// every Crowd still walking on it, so a rebuild never pulls the mesh from under a crowd.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

namespace sf::nav {

// Polygon flag every walkable polygon carries; the query filters require it.
constexpr unsigned short kWalkFlag = 0x01;

struct DetourNavData {
    DetourNavData() = default;
    ~DetourNavData() {
        dtFreeNavMeshQuery(query);  // references mesh, so goes first
        dtFreeNavMesh(mesh);
    }
    DetourNavData(const DetourNavData&) = delete;
    DetourNavData& operator=(const DetourNavData&) = delete;

    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;  // for NavMesh queries; crowds have their own
    dtQueryFilter filter;             // walkable polygons only
    int polygons = 0;
};

}  // namespace sf::nav
