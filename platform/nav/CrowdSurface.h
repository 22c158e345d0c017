#pragma once
// Private: moves on the surface of the mesh for the crowd's step, as Detour makes them.
//
// Most steps of a shop's agents are short moves on level floor or on the gentle slopes
// between floor slabs. Detour's corridor move (dtPathCorridor::movePosition) searches the
// polygons around the move, merges those it passed into the corridor's path and asks the mesh
// for the height at the end; the crowd does those steps itself where it can tell their result
// for less, with the functions here, and leaves the rest to the corridor. Game thread only.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

namespace sf::nav {

// A polygon as the step looks at it: its corners if it is ground (count 0 if not), and
// whether it is level (its corners and the points of its height detail all at height y).
struct Ground {
    dtPolyRef ref = 0;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    int count = 0;
    bool level = false;
    float y = 0;
    float verts[DT_VERTS_PER_POLYGON * 3] = {};
};

// Looks at polygon ref of the mesh (a valid reference).
void lookAt(const dtNavMesh& mesh, dtPolyRef ref, Ground& g);

// The height of ground polygon g at pos (inside it seen from above, by dtPointInPolygon) as
// the mesh gives it (dtNavMeshQuery::getPolyHeight): that of the first of its detail triangles
// pos lies in. False if it lies in none (on an edge between them, by rounding), which the mesh
// settles otherwise.
bool heightOn(const Ground& g, const float* pos, float& h);

// Where Detour's dtNavMeshQuery::moveAlongSurface takes a move from start, inside polygon
// `first`, to end, and the polygons it passed from `first` on, bit for bit: a search outwards
// polygon by polygon in the order their edges come, through the edges that come near the move
// (with Detour's limits: 64 polygons looked at, 48 waiting), that stops at the first polygon
// holding the end; without one the move ends at the nearest point of the walls it met.
struct SurfaceMove {
    static constexpr int kMaxVisited = 16;  // as many as the corridor's move takes
    float pos[3] = {};                      // y as Detour leaves it: the end's, or the wall's
    dtPolyRef visited[kMaxVisited] = {};
    int nvisited = 0;
    bool inside = false;  // the end lies over the mesh: pos is the end
};
// False, with nothing decided, for a mesh of more than one tile, a move that passes more than
// kMaxVisited polygons or one that meets no wall and no polygon holding the end.
bool moveAlongSurface(const dtNavMesh& mesh, const dtQueryFilter& filter, const Ground& first, const float* start,
                      const float* end, SurfaceMove& out);

}  // namespace sf::nav
