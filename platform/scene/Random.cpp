/*
 * Expands one 64-bit seed into four state words, then steps them on each draw. Integer and float
 * draws all go through nextU64, so the same seed and order of calls repeat the same values.
 */
#include "platform/scene/Random.h"

namespace sf {
namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::setSeed(uint64_t seed) {
    uint64_t x = seed;
    // The four outputs differ, so even seed 0 avoids the all-zero state, which the generator could
    // never leave.
    for (auto& s : s_) s = splitmix(x);
}

uint64_t Random::nextU64() {
    // xoshiro256**
    uint64_t result = rotl(s_[1] * 5, 7) * 9;
    uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

int32_t Random::range(int32_t lo, int32_t hi) {
    if (hi <= lo) return lo;
    // Widened before subtracting, since INT32_MIN to INT32_MAX spans 4294967295, too much for
    // int32_t.
    uint64_t span = uint64_t(int64_t(hi) - int64_t(lo));
    // Rejection sampling keeps every value equally likely.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do r = nextU64(); while (r >= limit);
    return int32_t(int64_t(lo) + int64_t(r % span));
}

float Random::value01() {
    // 24 random bits over 2^24 - 1 steps, so both 0 and 1 can come out.
    return float(nextU64() >> 40) / float((1u << 24) - 1);
}

float Random::range(float lo, float hi) { return lo + (hi - lo) * value01(); }

}  // namespace sf
