#include "platform/nav/CrowdAvoidance.h"

#include <DetourCommon.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <math.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Every value here is the one Detour's sampler computes, operation for operation, so this file
// is built without floating-point contraction (a fused multiply-add rounds once where Detour
// rounds twice). Comparisons are written as Detour's are (a candidate skips an obstacle when
// `x < 0`, so it counts it when !(x < 0)), which keeps them alike for NaN as well.
namespace sf::nav {
namespace {

constexpr int kMaxDivs = 32;
constexpr int kMaxRings = 4;
constexpr int kMaxPattern = kMaxDivs * kMaxRings + 1;
constexpr float kPi = 3.14159265f;
// Detour's thresholds.
constexpr float kMovingEps = 0.0001f;          // squared relative speed below which a circle is not met
constexpr float kParallelEps = 1e-6f;          // a ray this close to parallel misses a segment
constexpr float kTouchSq = 0.01f * 0.01f;      // an agent this close to a segment touches it
constexpr float kSideTurn = 0.01f;             // which side of a circle to prefer
constexpr float kSpeedSlack = 0.001f;          // candidates up to this above the top speed
constexpr float kImpactBias = 0.1f;            // in the impact penalty's denominator

// Four lanes of floats with the operations the scoring needs, each exactly IEEE's per lane.
#if defined(__SSE2__)
struct F4 {
    __m128 v;
};
inline F4 splat(float x) { return {_mm_set1_ps(x)}; }
inline F4 load(const float* p) { return {_mm_loadu_ps(p)}; }
inline void store(float* p, F4 a) { _mm_storeu_ps(p, a.v); }
inline F4 operator+(F4 a, F4 b) { return {_mm_add_ps(a.v, b.v)}; }
inline F4 operator-(F4 a, F4 b) { return {_mm_sub_ps(a.v, b.v)}; }
inline F4 operator*(F4 a, F4 b) { return {_mm_mul_ps(a.v, b.v)}; }
inline F4 operator/(F4 a, F4 b) { return {_mm_div_ps(a.v, b.v)}; }
inline F4 sqrt4(F4 a) { return {_mm_sqrt_ps(a.v)}; }
inline F4 abs4(F4 a) { return {_mm_andnot_ps(_mm_set1_ps(-0.f), a.v)}; }
inline F4 neg4(F4 a) { return {_mm_xor_ps(_mm_set1_ps(-0.f), a.v)}; }
// a < b ? a : b, lane by lane (so b where either is NaN).
inline F4 min4(F4 a, F4 b) { return {_mm_min_ps(a.v, b.v)}; }
// Masks: all bits set where the comparison holds.
inline F4 lt(F4 a, F4 b) { return {_mm_cmplt_ps(a.v, b.v)}; }
inline F4 gt(F4 a, F4 b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
inline F4 ge(F4 a, F4 b) { return {_mm_cmpge_ps(a.v, b.v)}; }
inline F4 notLt(F4 a, F4 b) { return {_mm_cmpnlt_ps(a.v, b.v)}; }
inline F4 notGt(F4 a, F4 b) { return {_mm_cmpngt_ps(a.v, b.v)}; }
inline F4 both(F4 a, F4 b) { return {_mm_and_ps(a.v, b.v)}; }
// m ? a : b
inline F4 select(F4 m, F4 a, F4 b) { return {_mm_or_ps(_mm_and_ps(m.v, a.v), _mm_andnot_ps(m.v, b.v))}; }
// Bit i set where lane i of the mask is.
inline int bits(F4 m) { return _mm_movemask_ps(m.v); }
#else
struct F4 {
    float v[4];
};
template <class Op>
inline F4 lanes(F4 a, F4 b, Op op) {
    F4 r;
    for (int i = 0; i < 4; ++i) r.v[i] = op(a.v[i], b.v[i]);
    return r;
}
inline float maskOf(bool b) { return b ? std::bit_cast<float>(~0u) : 0.f; }
inline bool isSet(float m) { return std::bit_cast<unsigned>(m) != 0; }
inline F4 splat(float x) { return {{x, x, x, x}}; }
inline F4 load(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
inline void store(float* p, F4 a) { std::copy(a.v, a.v + 4, p); }
inline F4 operator+(F4 a, F4 b) { return lanes(a, b, [](float x, float y) { return x + y; }); }
inline F4 operator-(F4 a, F4 b) { return lanes(a, b, [](float x, float y) { return x - y; }); }
inline F4 operator*(F4 a, F4 b) { return lanes(a, b, [](float x, float y) { return x * y; }); }
inline F4 operator/(F4 a, F4 b) { return lanes(a, b, [](float x, float y) { return x / y; }); }
inline F4 sqrt4(F4 a) { return lanes(a, a, [](float x, float) { return std::sqrt(x); }); }
inline F4 abs4(F4 a) { return lanes(a, a, [](float x, float) { return std::fabs(x); }); }
inline F4 neg4(F4 a) { return lanes(a, a, [](float x, float) { return -x; }); }
inline F4 min4(F4 a, F4 b) { return lanes(a, b, [](float x, float y) { return x < y ? x : y; }); }
inline F4 lt(F4 a, F4 b) { return lanes(a, b, [](float x, float y) { return maskOf(x < y); }); }
inline F4 gt(F4 a, F4 b) { return lanes(a, b, [](float x, float y) { return maskOf(x > y); }); }
inline F4 ge(F4 a, F4 b) { return lanes(a, b, [](float x, float y) { return maskOf(x >= y); }); }
inline F4 notLt(F4 a, F4 b) { return lanes(a, b, [](float x, float y) { return maskOf(!(x < y)); }); }
inline F4 notGt(F4 a, F4 b) { return lanes(a, b, [](float x, float y) { return maskOf(!(x > y)); }); }
inline F4 both(F4 a, F4 b) { return lanes(a, b, [](float x, float y) { return maskOf(isSet(x) && isSet(y)); }); }
inline F4 select(F4 m, F4 a, F4 b) {
    F4 r;
    for (int i = 0; i < 4; ++i) r.v[i] = isSet(m.v[i]) ? a.v[i] : b.v[i];
    return r;
}
inline int bits(F4 m) {
    int b = 0;
    for (int i = 0; i < 4; ++i) b |= isSet(m.v[i]) ? 1 << i : 0;
    return b;
}
#endif

// A circle as every candidate meets it: its velocity, the directions that pick the side to
// pass it on, and the parts of the sweep that do not depend on the candidate.
struct CircleTerms {
    F4 vel0, vel2;
    F4 dp0, dp2;  // towards the circle
    F4 np0, np2;  // the preferred side
    F4 s0, s2;    // from the agent to the circle's centre
    F4 c;         // |s|^2 - (sum of radii)^2
};

// A segment as every candidate meets it. One the agent touches stops every candidate heading
// into it at once; any other is hit by a candidate whose step (velocity times one second)
// crosses it.
struct SegmentTerms {
    F4 v0, v2;  // along the segment
    F4 w0, w2;  // from its start to the agent
    F4 t;       // numerator of the crossing's parameter along the candidate
    bool touch;
};

// Scores four candidate velocities (x in vc0, z in vc2): fills their velocity penalties (off the
// desired and off the current velocity), the time of the first impact and the whole penalty.
struct Scored {
    float vpen[4], vcpen[4], tmin[4], penalty[4];
};

void score(F4 vc0, F4 vc2, const AvoidanceParams& p, float invVmax, float invHoriz, const float* vel,
           const float* dvel, const CircleTerms* circles, int ncircles, const SegmentTerms* segments, int nsegments,
           Scored& out) {
    const F4 zero = splat(0.f), one = splat(1.f), half = splat(0.5f);

    const F4 ddx = splat(dvel[0]) - vc0, ddz = splat(dvel[2]) - vc2;
    const F4 vpen = splat(p.weightDesVel) * (sqrt4(ddx * ddx + ddz * ddz) * splat(invVmax));
    const F4 cdx = splat(vel[0]) - vc0, cdz = splat(vel[2]) - vc2;
    const F4 vcpen = splat(p.weightCurVel) * (sqrt4(cdx * cdx + cdz * cdz) * splat(invVmax));

    // Against a circle the candidate counts at twice its velocity less the agent's own
    // (reciprocal avoidance: each of two agents takes half the turn).
    const F4 base0 = (vc0 + vc0) - splat(vel[0]), base2 = (vc2 + vc2) - splat(vel[2]);
    F4 tmin = splat(p.horizTime);
    F4 side = zero;
    for (int i = 0; i < ncircles; ++i) {
        const CircleTerms& c = circles[i];
        const F4 vab0 = base0 - c.vel0, vab2 = base2 - c.vel2;
        const F4 towards = (c.dp0 * vab0 + c.dp2 * vab2) * half + half;
        const F4 across = (c.np0 * vab0 + c.np2 * vab2) * splat(2.f);
        const F4 m = min4(towards, across);
        side = side + select(lt(m, zero), zero, min4(one, m));

        const F4 a = vab0 * vab0 + vab2 * vab2;
        const F4 b = vab0 * c.s0 + vab2 * c.s2;
        const F4 d = b * b - c.c * a;
        const F4 meets = both(notLt(a, splat(kMovingEps)), notLt(d, zero));
        const F4 inva = one / a;
        const F4 rd = sqrt4(d);
        F4 enter = (b - rd) * inva;
        const F4 leave = (b + rd) * inva;
        // Overlapping already: the further it has to go to get out, the sooner it counts.
        const F4 inside = both(lt(enter, zero), gt(leave, zero));
        enter = select(inside, neg4(enter) * half, enter);
        tmin = select(both(meets, ge(enter, zero)), min4(enter, tmin), tmin);
    }
    for (int i = 0; i < nsegments; ++i) {
        const SegmentTerms& s = segments[i];
        if (s.touch) {
            // Heading away from the wall is free; into it is an impact now.
            const F4 into = s.v0 * vc2 - s.v2 * vc0;
            tmin = select(notLt(into, zero), min4(zero, tmin), tmin);
            continue;
        }
        const F4 d = vc2 * s.v0 - vc0 * s.v2;
        const F4 invd = one / d;
        const F4 t = s.t * invd;
        const F4 u = (s.w0 * vc2 - s.w2 * vc0) * invd;
        F4 hits = both(notLt(abs4(d), splat(kParallelEps)), both(notLt(t, zero), notGt(t, one)));
        hits = both(hits, both(notLt(u, zero), notGt(u, one)));
        // Walls count at half their distance in time: the agent avoids them less than agents.
        tmin = select(hits, min4(t + t, tmin), tmin);
    }
    if (ncircles > 0) side = side / splat(static_cast<float>(ncircles));
    const F4 spen = splat(p.weightSide) * side;
    const F4 tpen = splat(p.weightToi) * (one / (splat(kImpactBias) + tmin * splat(invHoriz)));
    store(out.vpen, vpen);
    store(out.vcpen, vcpen);
    store(out.tmin, tmin);
    store(out.penalty, ((vpen + vcpen) + spen) + tpen);
}

// sin and cos of x as the library computes them at run time (not folded by the compiler).
void sinCos(float x, float& s, float& c) {
    volatile float at = x;
    ::sincosf(at, &s, &c);
}

}  // namespace

VelocitySampler::VelocitySampler(const AvoidanceParams& params) : params_(params) {
    divs_ = std::clamp(params.divs, 1, kMaxDivs - 1) | 1;
    rings_ = std::clamp(params.rings, 1, kMaxRings);
    params_.depth = std::max(params.depth, 0);
    const float da = (1.0f / static_cast<float>(divs_)) * kPi * 2;
    sinCos(da, sinDiv_, cosDiv_);
    sinCos(da * 0.5f, sinHalf_, cosHalf_);
}

void VelocitySampler::addCircle(const float* pos, float rad, const float* vel, const float* dvel) {
    if (ncircles_ >= kMaxCircles) return;
    Circle& c = circles_[ncircles_++];
    dtVcopy(c.p, pos);
    dtVcopy(c.vel, vel);
    dtVcopy(c.dvel, dvel);
    c.rad = rad;
}

void VelocitySampler::addSegment(const float* p, const float* q) {
    if (nsegments_ >= kMaxSegments) return;
    Segment& s = segments_[nsegments_++];
    dtVcopy(s.p, p);
    dtVcopy(s.q, q);
}

void VelocitySampler::sample(const float* pos, float rad, float vmax, const float* vel, const float* dvel,
                             float* nvel) {
    const AvoidanceParams& p = params_;
    const float invHoriz = 1.0f / p.horizTime;
    const float invVmax = vmax > 0 ? 1.0f / vmax : FLT_MAX;

    CircleTerms circles[kMaxCircles];
    for (int i = 0; i < ncircles_; ++i) {
        const Circle& c = circles_[i];
        CircleTerms& t = circles[i];
        float dp[3];
        dtVsub(dp, c.p, pos);
        dtVnormalize(dp);
        const float dv0 = c.dvel[0] - dvel[0], dv2 = c.dvel[2] - dvel[2];
        // Pass it on the side its desired velocity turns away from ours.
        if (dv0 * dp[2] - dp[0] * dv2 < kSideTurn) {
            t.np0 = splat(-dp[2]);
            t.np2 = splat(dp[0]);
        } else {
            t.np0 = splat(dp[2]);
            t.np2 = splat(-dp[0]);
        }
        t.dp0 = splat(dp[0]);
        t.dp2 = splat(dp[2]);
        t.vel0 = splat(c.vel[0]);
        t.vel2 = splat(c.vel[2]);
        const float s0 = c.p[0] - pos[0], s2 = c.p[2] - pos[2];
        t.s0 = splat(s0);
        t.s2 = splat(s2);
        const float r = rad + c.rad;
        t.c = splat((s0 * s0 + s2 * s2) - r * r);
    }

    // A candidate is at most vmax + kSpeedSlack fast, so a segment whose line lies further
    // than a second's walk at that speed is crossed at a parameter above 1 by every candidate:
    // |t| / |d| with |d| <= |candidate| |v|, the margin well above the rounding of either.
    const float reach = std::fabs(vmax + kSpeedSlack) * 1.001f;
    SegmentTerms segments[kMaxSegments];
    int nsegments = 0;
    for (int i = 0; i < nsegments_; ++i) {
        const Segment& s = segments_[i];
        const float v0 = s.q[0] - s.p[0], v2 = s.q[2] - s.p[2];
        const float w0 = pos[0] - s.p[0], w2 = pos[2] - s.p[2];
        const float along = v2 * w0 - v0 * w2;  // |v| times the distance from the segment's line
        const float len = std::sqrt(v0 * v0 + v2 * v2);
        // Touching needs the line within 0.01; the margin to 0.02 is far above the rounding of
        // either distance on floors below a thousand units across.
        float at;
        const bool touch = !(std::fabs(along) > 0.02f * len) && dtDistancePtSegSqr2D(pos, s.p, s.q, at) < kTouchSq;
        if (!touch && std::fabs(along) > reach * len) continue;
        SegmentTerms& t = segments[nsegments++];
        t.touch = touch;
        t.v0 = splat(v0);
        t.v2 = splat(v2);
        t.w0 = splat(w0);
        t.w2 = splat(w2);
        t.t = splat(along);
    }

    // The pattern: the centre, then rings of divs_ candidates, the first one along the desired
    // velocity and each next ring turned by half a step.
    float ddir[6];
    dtVcopy(ddir, dvel);
    const float len = std::sqrt(ddir[0] * ddir[0] + ddir[2] * ddir[2]);
    if (len != 0) {
        const float inv = 1.0f / len;
        ddir[0] *= inv;
        ddir[2] *= inv;
    }
    ddir[3] = ddir[0] * cosHalf_ - ddir[2] * sinHalf_;
    ddir[4] = ddir[1];
    ddir[5] = ddir[0] * sinHalf_ + ddir[2] * cosHalf_;

    // x and z of the pattern's points, padded with the centre to whole groups of four.
    float patX[kMaxPattern + 3], patZ[kMaxPattern + 3];
    float pat[kMaxPattern * 2];
    int npat = 0;
    pat[0] = 0;
    pat[1] = 0;
    npat++;
    for (int j = 0; j < rings_; ++j) {
        const float r = static_cast<float>(rings_ - j) / static_cast<float>(rings_);
        pat[npat * 2 + 0] = ddir[(j % 2) * 3] * r;
        pat[npat * 2 + 1] = ddir[(j % 2) * 3 + 2] * r;
        const float* last1 = pat + npat * 2;
        const float* last2 = last1;
        npat++;
        for (int i = 1; i < divs_ - 1; i += 2) {
            // One step clockwise from the last on the right, one anticlockwise from the last on the left.
            pat[npat * 2 + 0] = last1[0] * cosDiv_ + last1[1] * sinDiv_;
            pat[npat * 2 + 1] = -last1[0] * sinDiv_ + last1[1] * cosDiv_;
            pat[npat * 2 + 2] = last2[0] * cosDiv_ - last2[1] * sinDiv_;
            pat[npat * 2 + 3] = last2[0] * sinDiv_ + last2[1] * cosDiv_;
            last1 = pat + npat * 2;
            last2 = last1 + 2;
            npat += 2;
        }
    }
    const int groups = (npat + 3) / 4;
    for (int i = 0; i < groups * 4; ++i) {
        patX[i] = i < npat ? pat[i * 2] : 0.f;
        patZ[i] = i < npat ? pat[i * 2 + 1] : 0.f;
    }

    float cr = vmax * (1.0f - p.velBias);
    float res0 = dvel[0] * p.velBias, res2 = dvel[2] * p.velBias;
    const F4 limitSq = splat(dtSqr(vmax + kSpeedSlack));
    float vx[kMaxPattern + 3], vz[kMaxPattern + 3];
    Scored scored[(kMaxPattern + 3) / 4];
    int tooFast[(kMaxPattern + 3) / 4];  // candidates above the top speed, as bits
    for (int k = 0; k < p.depth; ++k) {
        const F4 r0 = splat(res0), r2 = splat(res2), radius = splat(cr);
        for (int g = 0; g < groups; ++g) {
            const F4 x = r0 + load(patX + g * 4) * radius;
            const F4 z = r2 + load(patZ + g * 4) * radius;
            store(vx + g * 4, x);
            store(vz + g * 4, z);
            tooFast[g] = bits(gt(x * x + z * z, limitSq));
            score(x, z, p, invVmax, invHoriz, vel, dvel, circles, ncircles_, segments, nsegments,
                  scored[g]);
        }

        // The best candidate, skipping those Detour gives up on: an impact penalty that alone
        // would make the candidate no better than the best so far, whether from the start or
        // from an impact sooner than the threshold time (the impacts' order does not matter
        // for whether the soonest is sooner than that).
        float minPenalty = FLT_MAX;
        float best0 = 0, best2 = 0;
        for (int i = 0; i < npat; ++i) {
            const Scored& s = scored[i / 4];
            const int l = i % 4;
            if (tooFast[i / 4] & (1 << l)) continue;
            // Only a better penalty can win; then the early outs decide.
            if (!(s.penalty[l] < minPenalty)) continue;
            const float minPen = minPenalty - s.vpen[l] - s.vcpen[l];
            const float threshold = (p.weightToi / minPen - 0.1f) * p.horizTime;
            if (threshold - p.horizTime > -FLT_EPSILON) continue;
            if (s.tmin[l] < threshold) continue;
            minPenalty = s.penalty[l];
            best0 = vx[i];
            best2 = vz[i];
        }
        res0 = best0;
        res2 = best2;
        cr *= 0.5f;
    }
    dtVset(nvel, res0, 0, res2);
}

}  // namespace sf::nav
