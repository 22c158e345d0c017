// setProxyBounds against Bullet's own setAabb: two broadphases given the same proxies and the
// same bounds, one through each, must end every step in the same state (stage lists in order,
// trees, counters, pairs), since the step's pairs and the queries' candidates come from it;
// also when ours is told that bounds given again were held by the leaf at the last call.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/physics/ProxyBounds.h"

namespace sf::physics {
namespace {

struct Bounds {
    btVector3 min, max;
};

// One broadphase and the proxies in it, in the order they were made.
struct Side {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    std::vector<btBroadphaseProxy*> proxies;

    explicit Side(const std::vector<Bounds>& start) {
        for (const Bounds& b : start)
            proxies.push_back(broadphase.createProxy(b.min, b.max, BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, &dispatcher));
    }
    ~Side() {
        for (btBroadphaseProxy* p : proxies) broadphase.destroyProxy(p, &dispatcher);
    }

    // Proxies by their number, walking a stage's list from its head.
    std::vector<int> stage(int s) const {
        std::vector<int> out;
        for (const btDbvtProxy* p = broadphase.m_stageRoots[s]; p; p = p->links[1]) out.push_back(p->m_uniqueId);
        return out;
    }
    std::vector<std::pair<int, int>> pairs() {
        std::vector<std::pair<int, int>> out;
        btBroadphasePairArray& a = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < a.size(); ++i) out.emplace_back(a[i].m_pProxy0->m_uniqueId, a[i].m_pProxy1->m_uniqueId);
        return out;
    }
};

std::vector<float> volumeOf(const btDbvtProxy* p) {
    const btDbvtVolume& v = p->leaf->volume;
    return {v.Mins().x(), v.Mins().y(), v.Mins().z(), v.Maxs().x(), v.Maxs().y(), v.Maxs().z()};
}

void expectSame(Side& bullet, Side& ours, int step) {
    for (int s = 0; s <= btDbvtBroadphase::STAGECOUNT; ++s)
        EXPECT_EQ(bullet.stage(s), ours.stage(s)) << "stage " << s << ", step " << step;
    for (size_t i = 0; i < bullet.proxies.size(); ++i) {
        const auto* a = static_cast<const btDbvtProxy*>(bullet.proxies[i]);
        const auto* b = static_cast<const btDbvtProxy*>(ours.proxies[i]);
        EXPECT_EQ(a->stage, b->stage) << "proxy " << i << ", step " << step;
        EXPECT_EQ(volumeOf(a), volumeOf(b)) << "proxy " << i << ", step " << step;
        EXPECT_TRUE(a->m_aabbMin == b->m_aabbMin && a->m_aabbMax == b->m_aabbMax) << "proxy " << i;
    }
    EXPECT_EQ(bullet.broadphase.m_updates_call, ours.broadphase.m_updates_call) << "step " << step;
    EXPECT_EQ(bullet.broadphase.m_updates_done, ours.broadphase.m_updates_done) << "step " << step;
    EXPECT_EQ(bullet.broadphase.m_sets[0].m_leaves, ours.broadphase.m_sets[0].m_leaves) << "step " << step;
    EXPECT_EQ(bullet.pairs(), ours.pairs()) << "step " << step;
}

TEST(ProxyBounds, EveryCaseEndsAsBulletsOwnUpdate) {
    // A row of boxes 1.5 apart, half of them touching their neighbours once they drift.
    std::vector<Bounds> start;
    for (int i = 0; i < 12; ++i) {
        btVector3 c(1.5f * float(i), 0, 0);
        start.push_back({c - btVector3(0.5f, 0.5f, 0.5f), c + btVector3(0.5f, 0.5f, 0.5f)});
    }
    Side bullet(start), ours(start);
    std::vector<Bounds> now = start;
    // Per proxy, the bounds ours was last given and whether it found them held: given the same
    // again, ours is told so and skips its tests, as the world does for a body at rest.
    std::vector<Bounds> told = start;
    std::vector<char> held(start.size(), 0);
    size_t heldCalls = 0;
    auto same = [](const Bounds& a, const Bounds& b) { return a.min == b.min && a.max == b.max; };
    const float nan = std::nanf("");
    size_t mostPairs = 0;
    for (int step = 0; step < 40; ++step) {
        for (size_t i = 0; i < now.size(); ++i) {
            Bounds& b = now[i];
            switch ((step + int(i)) % 7) {
                case 0: break;  // told again where it is: held by its leaf
                case 1: {       // a small drift, inside the leaf once the leaf was fattened
                    btVector3 d(0.01f, 0, 0);
                    b = {b.min + d, b.max + d};
                    break;
                }
                case 2: {  // a long way: leaves its leaf
                    btVector3 d(i % 2 ? 0.8f : -0.8f, 0, 0.3f);
                    b = {b.min + d, b.max + d};
                    break;
                }
                case 3: {  // shrinks within its leaf
                    btVector3 d(0.05f, 0.05f, 0.05f);
                    b = {b.min + d, b.max};
                    break;
                }
                case 4: continue;  // not told this step: two of these in a row send it to rest
                case 5:
                    if (i == 3 && step == 12) {  // NaN bounds fail every test
                        Bounds bad{btVector3(nan, 0, 0), b.max};
                        bullet.broadphase.setAabb(bullet.proxies[i], bad.min, bad.max, &bullet.dispatcher);
                        held[i] = detail::setProxyBounds(ours.broadphase, ours.proxies[i], bad.min, bad.max,
                                                         &ours.dispatcher);
                        told[i] = bad;
                        EXPECT_FALSE(held[i]);
                    }
                    continue;
                case 6:
                    if (i % 3 == 0) continue;  // a few rest longer
                    break;
            }
            bullet.broadphase.setAabb(bullet.proxies[i], b.min, b.max, &bullet.dispatcher);
            const bool again = held[i] && same(told[i], b);
            heldCalls += again;
            held[i] = detail::setProxyBounds(ours.broadphase, ours.proxies[i], b.min, b.max, &ours.dispatcher, again);
            told[i] = b;
        }
        bullet.broadphase.calculateOverlappingPairs(&bullet.dispatcher);
        ours.broadphase.calculateOverlappingPairs(&ours.dispatcher);
        expectSame(bullet, ours, step);
        if (HasFailure()) return;
        mostPairs = std::max(mostPairs, bullet.pairs().size());
    }
    // The run went through every path: proxies at rest, pairs made and dropped.
    EXPECT_FALSE(bullet.stage(btDbvtBroadphase::STAGECOUNT).empty());
    EXPECT_GT(mostPairs, 0u);
    EXPECT_GT(heldCalls, 0u);
}

}  // namespace
}  // namespace sf::physics
