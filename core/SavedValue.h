#pragma once
// Save entries read through the range the game can use. A save edited by hand or damaged on
// disk may hold any int32 or float under any key; a value outside the range reads as the
// nearest end of it, NaN as the low end, and a missing key as 0 (or the low end when 0 is
// outside). The entry in the save is left as it is until the game next writes it.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/store/PreferenceStore.h"

namespace sf::game {

inline int32_t savedInt(const PreferenceStore* p, std::string_view key, int32_t lo, int32_t hi) {
    int32_t v = p ? p->getInt(key) : 0;
    return std::clamp(v, lo, hi);
}

inline float savedFloat(const PreferenceStore* p, std::string_view key, float lo, float hi) {
    float v = p ? p->getFloat(key) : 0.0f;
    if (!(v == v)) return lo;
    return std::clamp(v, lo, hi);
}

// Upgrade levels and extra capacities: far beyond what any station sells, and small enough
// that no sum or product of them overflows.
inline constexpr int32_t kMaxSavedLevel = 1000;
// Upgrade speed bonuses (units per second added to a walking or machine speed).
inline constexpr float kMaxSavedSpeed = 100.0f;

// Add two amounts with the result held at the int32 limits (the wallet and its income).
inline int32_t addClamped(int32_t a, int64_t b) {
    int64_t s = int64_t(a) + b;
    return int32_t(std::clamp<int64_t>(s, INT32_MIN, INT32_MAX));
}

}  // namespace sf::game
