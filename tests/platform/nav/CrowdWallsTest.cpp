// The crowd's walls near an agent against Detour's local boundary, which they must match bit
// for bit: random spots and ranges on a shop floor with furniture, on a floor with a landing
// above part of it (the only place polygons overlap seen from above), and on a floor cut into
// so many small polygons that a wide search reaches more of them than Detour looks at.
#include <DetourCommon.h>
#include <DetourLocalBoundary.h>
#include <gtest/gtest.h>

#include <random>

#include "platform/nav/CrowdWalls.h"
#include "tests/platform/nav/DetourFloors.h"

namespace {

using namespace sf::nav;
using namespace sf::nav::test;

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
    DetourFloor m = buildFloor(f);
    EXPECT_TRUE(m);
    if (!m) return 0;
    WallMap map;
    EXPECT_TRUE(map.build(*m.data->mesh, *m.query, m.filter));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    std::uniform_int_distribution<int> pick(0, 9);
    dtLocalBoundary detour;
    LocalWalls ours;
    int withWalls = 0;
    for (int n = 0; n < spots; ++n) {
        dtPolyRef ref = 0;
        float pos[3];
        if (!randomSpot(m, rng, f.half, ref, pos)) continue;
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
    for (int shopNo = 0; shopNo < 3; ++shopNo)
        EXPECT_GT(expectSameWalls(shopFloor(rng, shopNo == 2), 3000, 10 + shopNo), 2000);

    const Floor up = landingFloor();
    {
        DetourFloor m = buildFloor(up);
        ASSERT_TRUE(m.data);
        EXPECT_GT(overlappingPairs(*m.data->mesh), 0);  // the landing lies over the floor
    }
    EXPECT_GT(expectSameWalls(up, 6000, 20), 3000);

    const Floor cut = pillarFloor();
    {
        DetourFloor m = buildFloor(cut);
        ASSERT_TRUE(m.data);
        const dtNavMesh& mesh = *m.data->mesh;
        EXPECT_GT(mesh.getTile(0)->header->polyCount, 3 * 64);
    }
    EXPECT_GT(expectSameWalls(cut, 3000, 30), 2000);
}

}  // namespace
