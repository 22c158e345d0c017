#pragma once
// Walkable surface of the shop floor for characters. The floor is described as plain boxes:
// walkable slabs (their top face is walked on) and obstacles (walls, desks, machines,
// shelves: solid volumes carved out of the floor, plus a clearance of the agent radius).
// Edit the boxes at any time, then call build() again: the whole mesh is rebuilt (about 20 ms
// for a 40 x 40 floor with 50 obstacles), and every Crowd on this mesh moves its agents onto
// the new mesh by itself (see Crowd.h). Not thread-safe: use from the game thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/math/Math.h"

namespace sf::nav {

// Oriented box: centre and full size in world units, turned by yawDegrees about +y with the
// same convention as Quat::euler (yaw 90 turns the box's +z onto +x).
struct NavBox {
    Vec3 center;
    Vec3 size{1, 1, 1};
    float yawDegrees = 0;
};

// Where findPath last projected a few points onto the mesh (see findPath). It holds on to the
// build it knows, so that no later build can be taken for it; a new build forgets them all.
class PathEnds {
private:
    friend class NavMesh;
    struct End {
        Vec3 point;
        Vec3 onMesh;
        std::uint64_t poly = 0;  // 0: no mesh near the point
        std::uint32_t used = 0;  // 0: empty
    };
    static constexpr int kEnds = 4;
    std::shared_ptr<const void> build_;
    End ends_[kEnds];
    std::uint32_t clock_ = 0;
};

// Voxelisation settings. The defaults suit a human-sized character on a floor of up to about
// 60 x 60 units (about 50 ms to build); the build cost grows with (extent / cellSize)^2.
struct NavMeshSettings {
    float agentRadius = 0.4f;  // clearance kept from obstacles and floor edges
    float agentHeight = 1.8f;  // spaces lower than this (e.g. under a desk) are not walkable
    float maxClimb = 0.3f;     // steps up to this height between slabs are walkable
    float cellSize = 0.15f;    // horizontal voxel size; about radius / 3 keeps corridors exact
    float cellHeight = 0.1f;   // vertical voxel size
};

// Identifies one box added to a NavMesh; 0 = none. Ids are never reused by a mesh.
using ShapeId = std::uint32_t;

enum class PathStatus : std::uint8_t {
    Complete,  // the corners lead to the destination (projected onto the mesh)
    Partial,   // the destination is unreachable: the corners lead to the closest reachable point
    Failed,    // no mesh near the start or the destination
};

struct NavBuildStats {
    int gridWidth = 0, gridDepth = 0;  // voxel columns along x and z
    int polygons = 0;
    int vertices = 0;
    double milliseconds = 0;  // wall-clock time of the last build, for diagnostics only
    bool reused = false;      // nothing with volume had changed: the build before it stands
};

class NavMesh {
public:
    explicit NavMesh(const NavMeshSettings& settings = {});
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    const NavMeshSettings& settings() const;

    // Shape edits take effect at the next build(). Boxes with a zero size are ignored by the
    // build. Obstacles always block, however low. Neighbouring slabs connect when their tops
    // differ by at most maxClimb.
    ShapeId addWalkable(const NavBox& box);
    ShapeId addObstacle(const NavBox& box);
    bool setShape(ShapeId id, const NavBox& box);  // false for an unknown id
    bool removeShape(ShapeId id);                  // false for an unknown id
    void clearShapes();
    bool dirty() const;  // shapes changed since the last successful build

    // Rebuilds the whole mesh from the current shapes. Returns false (and keeps the previous
    // mesh) when Recast fails or the floor exceeds 2048 x 2048 voxels. A floor with nothing
    // walkable builds an empty mesh on which every query fails.
    bool build();
    const NavBuildStats& lastBuild() const;
    // Incremented by every successful build; 0 before the first.
    std::uint32_t version() const;

    // Closest point on the mesh within the box p +- searchHalfExtents, if any.
    std::optional<Vec3> nearestPoint(Vec3 p, Vec3 searchHalfExtents = {2, 2, 2}) const;
    // True when p lies over the mesh and within maxHeightOffset of its surface.
    bool isOnMesh(Vec3 p, float maxHeightOffset = 0.5f) const;
    // Corner points of the shortest path from `from` to `to`, both projected onto the mesh
    // (within 2 units), first corner = start, last = end. `corners` is cleared and refilled,
    // so reusing one vector avoids allocation. At most 256 corners.
    PathStatus findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const;
    // The same corners, with the projections of the ends onto the mesh (the costliest part of
    // a short path) kept in `ends` and used again for a point of the same bits on the same
    // build: for a planner that asks from one spot or to one goal again and again.
    PathStatus findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners, PathEnds& ends) const;

private:
    friend class Crowd;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sf::nav
