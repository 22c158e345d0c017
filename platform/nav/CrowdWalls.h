#pragma once
// Private: the walls near an agent, for the crowd's obstacle avoidance.
//
// LocalWalls::update finds what Detour's dtLocalBoundary::update finds for the same polygon,
// position and range: the same wall segments, bit for bit, in the same order (nearest first, at
// most eight). Detour's version walks the polygons around the agent asking the mesh for each
// one's links, portals and walls, and tests every newly reached polygon for overlap with those
// already taken; a WallMap holds those answers for one mesh build, taken from Detour once when
// the build is adopted (overlaps as they are first asked for), so an update only measures
// distances. On a mesh the map cannot describe (more than one tile, links leaving the tile) the
// update asks Detour as dtLocalBoundary does. Game thread only; no allocation after build().
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <vector>

namespace sf::nav {

class WallMap {
public:
    // Reads the mesh's single tile; false (and every update asks Detour) if it has another
    // shape. The mesh, query and filter must outlive the map's use.
    bool build(const dtNavMesh& mesh, const dtNavMeshQuery& query, const dtQueryFilter& filter);
    void clear();
    bool ready() const { return ready_; }

    // The portal Detour gives from polygon `from` into its neighbour `to` (left end, then
    // right), or nullptr if they are not linked or the map is not ready.
    const float* portal(dtPolyRef from, dtPolyRef to) const;
    // The point of polygon ref nearest to pos, as dtNavMeshQuery::closestPointOnPolyBoundary
    // gives it (pos itself inside the polygon); false if the map cannot tell.
    bool closestOnBoundary(dtPolyRef ref, const float* pos, float* closest) const;

private:
    friend class LocalWalls;
    static constexpr int kMaxLocalPolys = 16;  // Detour's dtLocalBoundary
    static constexpr int kNodeLimit = 64;      // polygons one search may look at (Detour's small node pool)
    static constexpr int kMaxQueue = 48;       // the search's queue
    static constexpr int kMaxWallsPerPoly = DT_VERTS_PER_POLYGON * 3;

    struct Link {
        dtPolyRef ref = 0;
        int poly = -1;           // index of ref's polygon in the tile
        bool enterable = false;  // a polygon the filter passes
        float portal[6] = {};    // the shared edge, as Detour gives it for this pair
    };
    struct Poly {
        int firstLink = 0, linkCount = 0;
        int firstWall = 0, wallCount = 0;
    };

    // Whether polygons a and b overlap seen from above (Detour's test), worked out once.
    bool overlap(int a, int b) const;
    // The index of polygon ref in the tile, or -1.
    int indexOf(dtPolyRef ref) const;

    const dtNavMesh* mesh_ = nullptr;
    const dtNavMeshQuery* query_ = nullptr;
    const dtQueryFilter* filter_ = nullptr;
    const dtMeshTile* tile_ = nullptr;
    dtPolyRef base_ = 0;
    bool ready_ = false;
    std::vector<Poly> polys_;
    std::vector<Link> links_;
    std::vector<float> walls_;  // 6 floats a segment
    // Per polygon pair: 0 not yet known, 1 apart, 2 overlapping.
    mutable std::vector<std::uint8_t> overlaps_;
    // Search scratch: the search a polygon was last looked at in / taken in.
    mutable std::vector<std::uint32_t> seen_, taken_;
    mutable std::uint32_t search_ = 0;
};

class LocalWalls {
public:
    void reset();
    // The walls within `range` of pos around polygon ref (see above).
    void update(const WallMap& map, dtPolyRef ref, const float* pos, float range);

    const float* center() const { return center_; }
    int segmentCount() const { return nsegs_; }
    const float* segment(int i) const { return segs_[i].s; }

private:
    static constexpr int kMaxSegments = 8;  // Detour's dtLocalBoundary
    struct Segment {
        float s[6];
        float d;
    };
    void add(float distSq, const float* s);
    int neighbourhood(const WallMap& map, int start, const float* pos, float range, int* out) const;

    float center_[3] = {};
    Segment segs_[kMaxSegments] = {};
    int nsegs_ = 0;
};

}  // namespace sf::nav
