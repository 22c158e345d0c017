// The crowd's velocity sampler against Detour's, which it must match bit for bit: random
// agents among random circles and walls, with the degenerate cases a shop produces (an agent
// at rest, neighbours on top of it, walls it touches or runs along, a top speed of zero).
#include <DetourObstacleAvoidance.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

#include "platform/nav/CrowdAvoidance.h"

namespace {

using sf::nav::AvoidanceParams;
using sf::nav::VelocitySampler;

struct QueryDeleter {
    void operator()(dtObstacleAvoidanceQuery* q) const { dtFreeObstacleAvoidanceQuery(q); }
};

dtObstacleAvoidanceParams detourParams(const AvoidanceParams& p) {
    dtObstacleAvoidanceParams d{};
    d.velBias = p.velBias;
    d.weightDesVel = p.weightDesVel;
    d.weightCurVel = p.weightCurVel;
    d.weightSide = p.weightSide;
    d.weightToi = p.weightToi;
    d.horizTime = p.horizTime;
    d.gridSize = 33;
    d.adaptiveDivs = static_cast<unsigned char>(p.divs);
    d.adaptiveRings = static_cast<unsigned char>(p.rings);
    d.adaptiveDepth = static_cast<unsigned char>(p.depth);
    return d;
}

bool sameBits(const float* a, const float* b) {
    for (int i = 0; i < 3; ++i)
        if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) return false;
    return true;
}

// One random set-up: an agent, up to six neighbours and up to eight wall segments around it,
// and now and then one of the degenerate cases.
struct Scene {
    float pos[3], vel[3], dvel[3], rad, vmax;
    int ncircles = 0, nsegments = 0;
    float cp[8][3], cvel[8][3], cdvel[8][3], crad[8];
    float sp[8][3], sq[8][3];
};

Scene randomScene(std::mt19937& rng) {
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    std::uniform_int_distribution<int> pick(0, 9);
    auto grid = [&](float x) { return pick(rng) < 3 ? std::round(x * 4.f) / 4.f : x; };  // axis-aligned walls
    Scene s;
    s.pos[0] = grid(u(rng) * 10.f);
    s.pos[1] = pick(rng) < 8 ? 0.f : u(rng) * 0.3f;
    s.pos[2] = grid(u(rng) * 10.f);
    s.rad = 0.3f + 0.3f * (u(rng) + 1.f);
    s.vmax = pick(rng) == 0 ? 0.f : 1.f + 1.5f * (u(rng) + 1.f);
    for (float* v : {s.vel, s.dvel}) {
        const bool still = pick(rng) < 2;
        v[0] = still ? 0.f : u(rng) * s.vmax;
        v[1] = 0;
        v[2] = still ? 0.f : u(rng) * s.vmax;
    }
    s.ncircles = std::uniform_int_distribution<int>(0, 6)(rng);
    for (int i = 0; i < s.ncircles; ++i) {
        const float reach = pick(rng) < 2 ? 0.3f : 6.f;  // some pressed against the agent
        const bool onTop = pick(rng) == 0;
        for (int k : {0, 2}) {
            s.cp[i][k] = onTop ? s.pos[k] : s.pos[k] + u(rng) * reach;
            s.cvel[i][k] = pick(rng) < 3 ? 0.f : u(rng) * 3.f;
            s.cdvel[i][k] = pick(rng) < 3 ? 0.f : u(rng) * 3.f;
        }
        s.cp[i][1] = s.pos[1];
        s.cvel[i][1] = s.cdvel[i][1] = 0;
        s.crad[i] = 0.3f + 0.3f * (u(rng) + 1.f);
    }
    s.nsegments = std::uniform_int_distribution<int>(0, 8)(rng);
    for (int i = 0; i < s.nsegments; ++i) {
        float* p = s.sp[i];
        float* q = s.sq[i];
        const int kind = pick(rng);
        if (kind == 0) {
            // A wall the agent touches.
            p[0] = s.pos[0] - 1.f;
            p[2] = s.pos[2] + 0.005f * u(rng);
            q[0] = s.pos[0] + 1.f;
            q[2] = p[2];
        } else if (kind == 1) {
            // A wall along the agent's own line, ahead of it or behind.
            const float from = u(rng) * 8.f;
            p[0] = s.pos[0] + from;
            q[0] = p[0] + u(rng) * 3.f;
            p[2] = q[2] = s.pos[2];
        } else {
            for (int k : {0, 2}) {
                p[k] = grid(s.pos[k] + u(rng) * 6.f);
                q[k] = kind == 2 ? p[k] : grid(s.pos[k] + u(rng) * 6.f);  // kind 2: a point
            }
        }
        p[1] = q[1] = s.pos[1];
    }
    return s;
}

void expectSameVelocity(const AvoidanceParams& params, int scenes, std::uint32_t seed) {
    std::unique_ptr<dtObstacleAvoidanceQuery, QueryDeleter> detour(dtAllocObstacleAvoidanceQuery());
    ASSERT_TRUE(detour && detour->init(VelocitySampler::kMaxCircles, VelocitySampler::kMaxSegments));
    const dtObstacleAvoidanceParams dparams = detourParams(params);
    VelocitySampler ours(params);
    std::mt19937 rng(seed);
    int turned = 0;
    for (int n = 0; n < scenes; ++n) {
        const Scene s = randomScene(rng);
        detour->reset();
        ours.reset();
        for (int i = 0; i < s.ncircles; ++i) {
            detour->addCircle(s.cp[i], s.crad[i], s.cvel[i], s.cdvel[i]);
            ours.addCircle(s.cp[i], s.crad[i], s.cvel[i], s.cdvel[i]);
        }
        for (int i = 0; i < s.nsegments; ++i) {
            detour->addSegment(s.sp[i], s.sq[i]);
            ours.addSegment(s.sp[i], s.sq[i]);
        }
        float want[3] = {1, 1, 1}, got[3] = {2, 2, 2};
        detour->sampleVelocityAdaptive(s.pos, s.rad, s.vmax, s.vel, s.dvel, want, &dparams);
        ours.sample(s.pos, s.rad, s.vmax, s.vel, s.dvel, got);
        ASSERT_TRUE(sameBits(want, got)) << "scene " << n << ": Detour (" << want[0] << ", " << want[1] << ", "
                                         << want[2] << "), ours (" << got[0] << ", " << got[1] << ", " << got[2]
                                         << ")";
        if (want[0] != s.dvel[0] * params.velBias || want[2] != s.dvel[2] * params.velBias) ++turned;
    }
    // The set-ups make the sampler choose, not just keep the pattern's centre.
    EXPECT_GT(turned, scenes / 2);
}

TEST(CrowdAvoidance, ChoosesDetoursVelocityBitForBit) {
    // The crowd's settings, then a finer pattern with more passes and other weights.
    expectSameVelocity(AvoidanceParams{}, 40000, 1);
    AvoidanceParams fine;
    fine.velBias = 0.4f;
    fine.weightSide = 1.5f;
    fine.weightToi = 4.f;
    fine.horizTime = 1.5f;
    fine.divs = 7;
    fine.rings = 3;
    fine.depth = 4;
    expectSameVelocity(fine, 20000, 2);
}

}  // namespace
