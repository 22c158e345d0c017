#pragma once
// Private: NavMesh state, shared with Crowd (a friend) so it can follow rebuilds.
#include <memory>
#include <vector>

#include "platform/nav/DetourNavData.h"
#include "platform/nav/NavMesh.h"

namespace sf::nav {

struct NavMesh::Impl {
    enum class Kind : unsigned char { Walkable, Obstacle };
    struct Shape {
        ShapeId id;
        Kind kind;
        NavBox box;
    };

    NavMeshSettings settings;
    std::vector<Shape> shapes;
    ShapeId nextId = 1;
    bool dirty = false;
    std::uint32_t version = 0;  // counts builds, kept ones included
    NavBuildStats stats;
    // What the data was built from: the boxes with volume, floors first, each list in order.
    std::vector<NavBox> builtWalkables, builtObstacles;
    bool haveBuilt = false;
    std::shared_ptr<const DetourNavData> data;  // never null

    // Query scratch, reused so that queries do not allocate.
    mutable std::vector<dtPolyRef> pathPolys;
    mutable std::vector<float> cornerVerts;
};

}  // namespace sf::nav
