// The crowd's walls near an agent against Detour's local boundary, which they must match bit
// for bit: random spots and ranges on a shop floor with furniture, on a floor with a landing
// above part of it (the only place polygons overlap seen from above), and on a floor cut into
// so many small polygons that a wide search reaches more of them than Detour looks at.
#include <DetourCommon.h>
#include <DetourLocalBoundary.h>
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/nav/CrowdWalls.h"
#include "platform/nav/NavMeshBuilder.h"
#include "tests/platform/nav/NavTestFloors.h"

namespace {

using namespace sf::nav;
using sf::nav::test::block;
using sf::nav::test::slab;

struct QueryDeleter {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

bool sameBits(const float* a, const float* b, int n) {
    for (int i = 0; i < n; ++i)
        if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) return false;
    return true;
}

// A walkable slab whose top is at `top`.
NavBox raised(float cx, float cz, float sx, float sz, float top) { return {{cx, top - 0.1f, cz}, {sx, 0.2f, sz}, 0}; }

struct Floor {
    std::vector<NavBox> walkables, obstacles;
    float half = 10;  // spots are drawn within +-half on x and z
};

Floor shop(std::mt19937& rng) {
    Floor f;
    f.half = 14;
    f.walkables.push_back(slab(0, 0, 30, 24));
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    for (int i = 0; i < 30; ++i)
        f.obstacles.push_back(block(u(rng) * 13.f, u(rng) * 10.f, 0.6f + 1.5f * (u(rng) + 1.f),
                                    0.6f + 1.f * (u(rng) + 1.f), i % 3 == 0 ? u(rng) * 90.f : 0.f));
    return f;
}

// Stairs from the floor up to a landing that covers a strip of the floor, with headroom below.
Floor landing() {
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
Floor pillars() {
    Floor f;
    f.walkables.push_back(slab(0, 0, 20, 20));
    for (int i = -4; i <= 4; ++i)
        for (int k = -4; k <= 4; ++k)
            f.obstacles.push_back(block(2.f * static_cast<float>(i) + 0.3f * static_cast<float>(k % 2),
                                        2.f * static_cast<float>(k), 0.4f, 0.4f, 20.f * static_cast<float>(i + k)));
    return f;
}

struct Mesh {
    std::shared_ptr<const DetourNavData> data;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    dtQueryFilter filter;
};

Mesh build(const Floor& f) {
    Mesh m;
    NavBuildStats stats;
    m.data = buildDetourNavData(NavMeshSettings{}, f.walkables, f.obstacles, stats);
    if (!m.data) return m;
    m.query.reset(dtAllocNavMeshQuery());
    if (dtStatusFailed(m.query->init(m.data->mesh, 2048))) m.query.reset();
    m.filter.setIncludeFlags(kWalkFlag);
    m.filter.setExcludeFlags(0);
    return m;
}

// Pairs of the mesh's polygons that overlap seen from above.
int overlappingPairs(const dtNavMesh& mesh) {
    const dtMeshTile* tile = mesh.getTile(0);
    int pairs = 0;
    for (int a = 0; a < tile->header->polyCount; ++a)
        for (int b = a + 1; b < tile->header->polyCount; ++b) {
            float pa[DT_VERTS_PER_POLYGON * 3], pb[DT_VERTS_PER_POLYGON * 3];
            const dtPoly& A = tile->polys[a];
            const dtPoly& B = tile->polys[b];
            for (int k = 0; k < A.vertCount; ++k) dtVcopy(&pa[k * 3], &tile->verts[A.verts[k] * 3]);
            for (int k = 0; k < B.vertCount; ++k) dtVcopy(&pb[k * 3], &tile->verts[B.verts[k] * 3]);
            pairs += dtOverlapPolyPoly2D(pa, A.vertCount, pb, B.vertCount) ? 1 : 0;
        }
    return pairs;
}

// Random spots on the mesh (and some pushed a little off it) with random ranges; returns how
// many came back with walls.
int expectSameWalls(const Floor& f, int spots, std::uint32_t seed) {
    Mesh m = build(f);
    EXPECT_TRUE(m.data && m.query);
    if (!m.data || !m.query) return 0;
    WallMap map;
    EXPECT_TRUE(map.build(*m.data->mesh, *m.query, m.filter));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    std::uniform_int_distribution<int> pick(0, 9);
    dtLocalBoundary detour;
    LocalWalls ours;
    int withWalls = 0;
    for (int n = 0; n < spots; ++n) {
        const float at[3] = {u(rng) * f.half, 1.5f + 1.5f * u(rng), u(rng) * f.half};
        const float ext[3] = {2, 3, 2};
        dtPolyRef ref = 0;
        float pos[3];
        if (dtStatusFailed(m.query->findNearestPoly(at, ext, &m.filter, &ref, pos)) || !ref) continue;
        if (pick(rng) < 2) {
            pos[0] += u(rng) * 0.3f;
            pos[2] += u(rng) * 0.3f;
        }
        if (pick(rng) == 0 && n % 7 == 0) ref = 0;  // no polygon: an empty boundary, centred nowhere
        const int kind = pick(rng);
        const float range = kind < 4 ? 4.8f : kind < 8 ? 0.5f + 6.f * (u(rng) + 1.f) : kind == 8 ? 0.f : 30.f;
        detour.update(ref, pos, range, m.query.get(), &m.filter);
        ours.update(map, ref, pos, range);
        EXPECT_TRUE(sameBits(detour.getCenter(), ours.center(), 3)) << "spot " << n;
        EXPECT_EQ(detour.getSegmentCount(), ours.segmentCount()) << "spot " << n << ", range " << range;
        if (detour.getSegmentCount() != ours.segmentCount()) return withWalls;
        for (int k = 0; k < ours.segmentCount(); ++k)
            EXPECT_TRUE(sameBits(detour.getSegment(k), ours.segment(k), 6)) << "spot " << n << ", segment " << k;
        withWalls += ours.segmentCount() > 0 ? 1 : 0;
    }
    return withWalls;
}

TEST(CrowdWalls, FindDetoursLocalBoundaryBitForBit) {
    std::mt19937 rng(3);
    for (int shopNo = 0; shopNo < 3; ++shopNo) EXPECT_GT(expectSameWalls(shop(rng), 3000, 10 + shopNo), 2000);

    const Floor up = landing();
    {
        Mesh m = build(up);
        ASSERT_TRUE(m.data);
        EXPECT_GT(overlappingPairs(*m.data->mesh), 0);  // the landing lies over the floor
    }
    EXPECT_GT(expectSameWalls(up, 6000, 20), 3000);

    const Floor cut = pillars();
    {
        Mesh m = build(cut);
        ASSERT_TRUE(m.data);
        const dtNavMesh& mesh = *m.data->mesh;
        EXPECT_GT(mesh.getTile(0)->header->polyCount, 3 * 64);
    }
    EXPECT_GT(expectSameWalls(cut, 3000, 30), 2000);
}

}  // namespace
