// The crowd's moves on the mesh against Detour's, which they must match bit for bit: random
// short steps (and some longer moves across several polygons, and some into walls) on a shop
// floor of two slab heights, so that there are slopes between them, with furniture; and the
// height the crowd reads from a polygon's detail triangles against the mesh's.
#include <DetourCommon.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/nav/CrowdSurface.h"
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

struct Shop {
    std::shared_ptr<const DetourNavData> data;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    dtQueryFilter filter;
};

// Two slabs whose tops differ by one voxel step (the mesh slopes between them), furniture.
Shop shop(std::uint32_t seed) {
    Shop s;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    std::vector<NavBox> walkables{slab(-6, 0, 18, 24), {{9, 0, 0}, {12, 0.2f, 24}, 0}};
    std::vector<NavBox> obstacles;
    for (int i = 0; i < 25; ++i)
        obstacles.push_back(block(u(rng) * 13.f, u(rng) * 10.f, 0.6f + 1.5f * (u(rng) + 1.f),
                                  0.6f + 1.f * (u(rng) + 1.f), i % 3 == 0 ? u(rng) * 90.f : 0.f));
    NavBuildStats stats;
    s.data = buildDetourNavData(NavMeshSettings{}, walkables, obstacles, stats);
    if (!s.data) return s;
    s.query.reset(dtAllocNavMeshQuery());
    if (dtStatusFailed(s.query->init(s.data->mesh, 2048))) s.query.reset();
    s.filter.setIncludeFlags(kWalkFlag);
    s.filter.setExcludeFlags(0);
    return s;
}

TEST(CrowdSurface, MovesAsDetoursMoveAlongSurfaceBitForBit) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        Shop s = shop(seed);
        ASSERT_TRUE(s.data && s.query);
        const dtNavMesh& mesh = *s.data->mesh;
        std::mt19937 rng(seed * 7);
        std::uniform_real_distribution<float> u(-1.f, 1.f);
        std::uniform_int_distribution<int> pick(0, 9);
        int decided = 0, walls = 0, crossed = 0, sloped = 0;
        const int moves = 20000;
        for (int n = 0; n < moves; ++n) {
            const float at[3] = {u(rng) * 15.f, 0.f, u(rng) * 12.f};
            const float ext[3] = {1, 1, 1};
            dtPolyRef ref = 0;
            float start[3];
            if (dtStatusFailed(s.query->findNearestPoly(at, ext, &s.filter, &ref, start)) || !ref) continue;
            // A step of a walk, now and then a longer move; the end's height is the start's.
            const float reach = pick(rng) < 8 ? 0.15f : 2.f;
            const float end[3] = {start[0] + u(rng) * reach, start[1], start[2] + u(rng) * reach};
            Ground first;
            lookAt(mesh, ref, first);
            dtPolyRef visited[SurfaceMove::kMaxVisited];
            int nvisited = 0;
            float want[3];
            const dtStatus status = s.query->moveAlongSurface(ref, start, end, &s.filter, want, visited, &nvisited,
                                                              SurfaceMove::kMaxVisited);
            SurfaceMove got;
            if (!moveAlongSurface(mesh, s.filter, first, start, end, got)) continue;
            ++decided;
            ASSERT_TRUE(dtStatusSucceed(status));
            ASSERT_TRUE(sameBits(want, got.pos, 3)) << "move " << n;
            ASSERT_EQ(nvisited, got.nvisited) << "move " << n;
            for (int k = 0; k < nvisited; ++k) ASSERT_EQ(visited[k], got.visited[k]) << "move " << n;
            walls += got.inside ? 0 : 1;
            crossed += got.nvisited > 1 ? 1 : 0;
            sloped += first.level ? 0 : 1;
        }
        // Nearly every move is decided, and the set covers walls, crossings and slopes.
        EXPECT_GT(decided, moves * 9 / 10);
        EXPECT_GT(walls, moves / 50);
        EXPECT_GT(crossed, moves / 10);
        EXPECT_GT(sloped, moves / 50);
    }
}

TEST(CrowdSurface, ReadsTheMeshsHeightBitForBit) {
    Shop s = shop(4);
    ASSERT_TRUE(s.data && s.query);
    const dtNavMesh& mesh = *s.data->mesh;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    int read = 0, sloped = 0;
    for (int n = 0; n < 20000; ++n) {
        const float at[3] = {u(rng) * 15.f, 0.f, u(rng) * 12.f};
        const float ext[3] = {1, 1, 1};
        dtPolyRef ref = 0;
        float pos[3];
        if (dtStatusFailed(s.query->findNearestPoly(at, ext, &s.filter, &ref, pos)) || !ref) continue;
        // Off the nearest point a little: the crowd asks for heights inside polygons only.
        pos[0] += u(rng) * 0.3f;
        pos[2] += u(rng) * 0.3f;
        Ground g;
        lookAt(mesh, ref, g);
        if (!dtPointInPolygon(pos, g.verts, g.count)) continue;
        float want = 1e9f, got = -1e9f;
        if (!heightOn(g, pos, got)) continue;
        ++read;
        sloped += g.level ? 0 : 1;
        ASSERT_TRUE(dtStatusSucceed(s.query->getPolyHeight(ref, pos, &want)));
        ASSERT_TRUE(sameBits(&want, &got, 1)) << "spot " << n << ": " << want << " against " << got;
    }
    EXPECT_GT(read, 8000);
    EXPECT_GT(sloped, 200);
}

}  // namespace
