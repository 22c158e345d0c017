#pragma once
// The one seedable generator of a run. Integer ranges exclude the upper bound; float ranges
// include both bounds. Deterministic across platforms: no std:: distributions.
#include <cstdint>

namespace sf {

class Random {
public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);
    uint64_t nextU64();
    // [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int32_t range(int32_t minInclusive, int32_t maxExclusive);
    // [minInclusive, maxInclusive]
    float range(float minInclusive, float maxInclusive);
    // [0, 1]
    float value01();

private:
    uint64_t s_[4];
};

}  // namespace sf
