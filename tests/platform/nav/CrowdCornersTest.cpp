// The crowd's corners of a corridor against Detour's (dtPathCorridor::findCorners), which they
// must match bit for bit: paths between random spots of shop floors with furniture, one with a
// slope between two slab heights, followed from their start and from spots along the way, some
// of them cut short of the goal, with the path's end kept for the same target.
#include <DetourCommon.h>
#include <DetourPathCorridor.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/nav/CrowdCorners.h"
#include "tests/platform/nav/DetourFloors.h"

namespace {

using namespace sf::nav;
using namespace sf::nav::test;

constexpr int kMaxCorners = 4;  // the crowd's look-ahead

TEST(CrowdCorners, FindDetoursCornersBitForBit) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        const DetourFloor m = buildFloor(shopFloor(rng, seed == 3));
        ASSERT_TRUE(m);
        WallMap map;
        ASSERT_TRUE(map.build(*m.data->mesh, *m.query, m.filter));
        dtPathCorridor corridor;
        ASSERT_TRUE(corridor.init(256));
        std::vector<dtPolyRef> path(256);
        CornerEnd end;
        int compared = 0, turns = 0, partial = 0;
        for (int n = 0; n < 1500; ++n) {
            dtPolyRef from = 0, to = 0;
            float start[3], goal[3];
            if (!randomSpot(m, rng, 14.f, from, start) || !randomSpot(m, rng, 14.f, to, goal)) continue;
            // Now and then a path cut short, as a search with too few polygons leaves it.
            const int room = n % 5 == 0 ? 3 + n % 7 : 256;
            int npath = 0;
            m.query->findPath(from, to, start, goal, &m.filter, path.data(), &npath, room);
            if (npath == 0) continue;
            partial += path[static_cast<size_t>(npath - 1)] != to ? 1 : 0;
            corridor.reset(from, start);
            if (npath > 1 && n % 4 == 1) {
                // On the edge into the next polygon, where the walk starts past it.
                const float* portal = map.portal(path[0], path[1]);
                ASSERT_NE(portal, nullptr);
                float on[3];
                dtVlerp(on, portal, portal + 3, std::uniform_real_distribution<float>(0.f, 1.f)(rng));
                corridor.reset(from, on);
            }
            corridor.setCorridor(goal, path.data(), npath);
            // From the start, then from spots further along: the corridor's move takes the
            // agent there, and the end found before is kept for the same target.
            for (int leg = 0; leg < 4; ++leg) {
                float want[kMaxCorners * 3], got[kMaxCorners * 3];
                unsigned char wantFlags[kMaxCorners], gotFlags[kMaxCorners];
                dtPolyRef wantRefs[kMaxCorners], gotRefs[kMaxCorners];
                const int nwant =
                    corridor.findCorners(want, wantFlags, wantRefs, kMaxCorners, m.query.get(), &m.filter);
                int ngot = -1;
                ASSERT_TRUE(cornersAlong(map, corridor.getPos(), corridor.getTarget(), corridor.getPath(),
                                         corridor.getPathCount(), got, gotFlags, gotRefs, kMaxCorners, ngot, end));
                ASSERT_EQ(nwant, ngot) << "path " << n << ", leg " << leg;
                for (int k = 0; k < ngot; ++k) {
                    ASSERT_TRUE(sameBits(&want[k * 3], &got[k * 3], 3)) << "path " << n << ", corner " << k;
                    ASSERT_EQ(wantFlags[k], gotFlags[k]);
                    ASSERT_EQ(wantRefs[k], gotRefs[k]);
                }
                ++compared;
                turns += ngot > 1 ? 1 : 0;
                if (ngot == 0) break;
                // Part of the way to the first corner.
                const float f = 0.3f + 0.6f * std::uniform_real_distribution<float>(0.f, 1.f)(rng);
                float next[3];
                dtVlerp(next, corridor.getPos(), got, f);
                corridor.movePosition(next, m.query.get(), &m.filter);
            }
        }
        EXPECT_GT(compared, 3000);
        EXPECT_GT(turns, compared / 4);  // paths round furniture, not only straight lines
        EXPECT_GT(partial, 0);
    }
}

}  // namespace
