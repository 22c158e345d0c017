// The crowd's moves on the mesh against Detour's, which they must match bit for bit: random
// short steps (and some longer moves across several polygons, and some into walls) on a shop
// floor of two slab heights, so that there are slopes between them, with furniture; and the
// height the crowd reads from a polygon's detail triangles against the mesh's.
#include <DetourCommon.h>
#include <gtest/gtest.h>

#include <random>

#include "platform/nav/CrowdSurface.h"
#include "tests/platform/nav/DetourFloors.h"

namespace {

using namespace sf::nav;
using namespace sf::nav::test;

TEST(CrowdSurface, MovesAsDetoursMoveAlongSurfaceBitForBit) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        std::mt19937 floorRng(seed);
        const DetourFloor s = buildFloor(shopFloor(floorRng, true));
        ASSERT_TRUE(s);
        const dtNavMesh& mesh = *s.data->mesh;
        std::mt19937 rng(seed * 7);
        std::uniform_real_distribution<float> u(-1.f, 1.f);
        std::uniform_int_distribution<int> pick(0, 9);
        int decided = 0, walls = 0, crossed = 0, sloped = 0;
        const int moves = 20000;
        for (int n = 0; n < moves; ++n) {
            dtPolyRef ref = 0;
            float start[3];
            if (!randomSpot(s, rng, 14.f, ref, start)) continue;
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
        EXPECT_GT(crossed, moves / 20);
        EXPECT_GT(sloped, moves / 50);
    }
}

TEST(CrowdSurface, ReadsTheMeshsHeightBitForBit) {
    std::mt19937 floorRng(4);
    const DetourFloor s = buildFloor(shopFloor(floorRng, true));
    ASSERT_TRUE(s);
    const dtNavMesh& mesh = *s.data->mesh;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    int read = 0, sloped = 0;
    for (int n = 0; n < 20000; ++n) {
        dtPolyRef ref = 0;
        float pos[3];
        if (!randomSpot(s, rng, 14.f, ref, pos)) continue;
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
