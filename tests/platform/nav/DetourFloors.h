#pragma once
// Floors built straight into Detour meshes, for the tests that hold the crowd's own steps
// against Detour's: the floors, a query and filter like the crowd's, and a bitwise compare.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/nav/DetourNavData.h"
#include "platform/nav/NavMeshBuilder.h"
#include "tests/platform/nav/NavTestFloors.h"

namespace sf::nav::test {

inline bool sameBits(const float* a, const float* b, int n) {
    for (int i = 0; i < n; ++i)
        if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) return false;
    return true;
}

// A walkable slab whose top is at `top`.
inline NavBox raised(float cx, float cz, float sx, float sz, float top) {
    return {{cx, top - 0.1f, cz}, {sx, 0.2f, sz}, 0};
}

struct Floor {
    std::vector<NavBox> walkables, obstacles;
    float half = 10;  // spots are drawn within +-half on x and z
};

// A 30 x 24 shop with furniture, some of it turned; with `step`, its east part a voxel higher
// (the mesh slopes between the two).
inline Floor shopFloor(std::mt19937& rng, bool step = false) {
    Floor f;
    f.half = 14;
    if (step) {
        f.walkables.push_back(slab(-6, 0, 18, 24));
        f.walkables.push_back(raised(9, 0, 12, 24, 0.1f));
    } else {
        f.walkables.push_back(slab(0, 0, 30, 24));
    }
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    for (int i = 0; i < 30; ++i)
        f.obstacles.push_back(block(u(rng) * 13.f, u(rng) * 10.f, 0.6f + 1.5f * (u(rng) + 1.f),
                                    0.6f + 1.f * (u(rng) + 1.f), i % 3 == 0 ? u(rng) * 90.f : 0.f));
    return f;
}

// Stairs from the floor up to a landing that covers a strip of the floor, with headroom below.
inline Floor landingFloor() {
    Floor f;
    f.walkables.push_back(slab(0, 0, 20, 20));
    f.walkables.push_back(raised(-6, 0, 8, 20, 2.5f));
    for (int step = 1; step <= 9; ++step)
        f.walkables.push_back(
            raised(-1.6f + 0.8f * static_cast<float>(9 - step), 6, 0.8f, 3, 0.25f * static_cast<float>(step)));
    f.obstacles.push_back(block(3, -3, 2, 2));
    return f;
}

// Pillars in rows: many small polygons between them.
inline Floor pillarFloor() {
    Floor f;
    f.walkables.push_back(slab(0, 0, 20, 20));
    for (int i = -4; i <= 4; ++i)
        for (int k = -4; k <= 4; ++k)
            f.obstacles.push_back(block(2.f * static_cast<float>(i) + 0.3f * static_cast<float>(k % 2),
                                        2.f * static_cast<float>(k), 0.4f, 0.4f, 20.f * static_cast<float>(i + k)));
    return f;
}

struct QueryDeleter {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

struct DetourFloor {
    std::shared_ptr<const DetourNavData> data;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    dtQueryFilter filter;
    explicit operator bool() const { return data && query; }
};

inline DetourFloor buildFloor(const Floor& f) {
    DetourFloor m;
    NavBuildStats stats;
    m.data = buildDetourNavData(NavMeshSettings{}, f.walkables, f.obstacles, stats);
    if (!m.data) return m;
    m.query.reset(dtAllocNavMeshQuery());
    if (dtStatusFailed(m.query->init(m.data->mesh, 2048))) m.query.reset();
    m.filter.setIncludeFlags(kWalkFlag);
    m.filter.setExcludeFlags(0);
    return m;
}

// A random point of the mesh within +-half, nearest to a random spot; false if none near.
inline bool randomSpot(const DetourFloor& m, std::mt19937& rng, float half, dtPolyRef& ref, float* pos) {
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    const float at[3] = {u(rng) * half, 1.5f + 1.5f * u(rng), u(rng) * half};
    const float ext[3] = {2, 3, 2};
    ref = 0;
    return dtStatusSucceed(m.query->findNearestPoly(at, ext, &m.filter, &ref, pos)) && ref != 0;
}

}  // namespace sf::nav::test
